// The control bar's engagement group: who is signed in, the play count,
// likes and favourites, and the statistics the service keeps for them.
#include "player/ZrvPlayer.h"

#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"
#include "engine/engineui/ItemTooltip.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Zorvane3D {

namespace {

// Draws the engagement group at the right end of the control bar and keeps its numbers in step
// with the service. Drawing reads the play count, likes, liked and favourite state kept in the
// player; a statistics reply overwrites them, while a press on the heart or star changes them at
// once and is taken back if the service refuses. Sign-in and sign-out lead to a new statistics
// request, because the session token goes with each post. Replies and sign-in callbacks hold a
// weak reference to the player's lifetime and must test it before touching a member.
constexpr int kRetries = 1;
constexpr int kTimeoutMs = 30000;

// Returns true in the frame of the press. The tooltip test has to follow the button directly,
// since ImGui answers it for the last item submitted, and the three pushed colours need exactly
// three pops.
bool engagementImageButton(const char* id, void* texture, float size, const ImVec4& tint, const char* tooltip) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.15f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 1.0f, 1.0f, 0.25f));
  const bool pressed = RecordedWidgets::imageButton(id, texture, ImVec2(size, size), ImVec2(0, 0), ImVec2(1, 1),
                                                    ImVec4(0, 0, 0, 0), tint);
  if (ImGui::IsItemHovered()) showTooltip(tooltip);
  ImGui::PopStyleColor(3);
  return pressed;
}

std::string authBarLabel() {
  const AuthenticationManager& account = AuthenticationManager::getInstance();
  if (!account.isAuthenticated()) return "Guest";
  std::string name = account.getUsername();
  return name.empty() ? "Guest" : name;
}

// One step of reading a statistics reply: false ends the reading.
using Json = nlohmann::json;

// An integer (a boolean counts as 0 or 1), 0 when absent. A whole number
// outside 32 bits is held at the nearest end; a fraction is a wrong type.
bool readInt(const Json& reply, const char* key, std::int32_t& out) {
  const auto found = reply.find(key);
  if (found == reply.end()) {
    out = 0;
    return true;
  }
  // Both bounds are 64 bits wide so that the comparisons below happen before anything is narrowed.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (found->is_boolean()) {
    out = found->get<bool>() ? 1 : 0;
  } else if (found->is_number_unsigned()) {
    // Tested before the signed case because the library also reports unsigned numbers as integers.
    // 3000000000 is held at 2147483647; read as signed 64 bits, a value above that range would
    // turn negative.
    out = static_cast<std::int32_t>(std::min<std::uint64_t>(found->get<std::uint64_t>(), kMax));
  } else if (found->is_number_integer()) {
    out = static_cast<std::int32_t>(std::clamp(found->get<std::int64_t>(), kMin, kMax));
  } else {
    // Null, text and fractions such as 1.5 end up here, and out keeps its former value.
    return false;
  }
  return true;
}

// An absent key gives an empty string and counts as read; a present key of another type, null
// included, returns false and leaves out alone.
bool readString(const Json& reply, const char* key, std::string& out) {
  const auto found = reply.find(key);
  if (found == reply.end()) {
    out.clear();
    return true;
  }
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

}  // namespace

// Carries its own leading "&" so that callers can append it to a finished body. Without a session
// it adds nothing, and the encoding keeps a "&" or "=" in the token from splitting the form field.
std::string ZrvPlayer::tokenParameter() {
  const std::string token = AuthenticationManager::getInstance().getSessionToken();
  return token.empty() ? std::string() : "&token=" + UrlUtils::urlEncode(token);
}

// Has to measure exactly what drawAuthControl() draws, or the group is no longer flush right. With
// a label of 40, spacing 8, frame padding 4 and button text of 50 it gives 40 + 8 + 8 + 50 = 106.
float ZrvPlayer::authControlWidth() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const char* button = AuthenticationManager::getInstance().isAuthenticated() ? "Sign Out" : "Sign In";
  return ImGui::CalcTextSize(authBarLabel().c_str()).x + style.ItemSpacing.x + 2.0f * style.FramePadding.x +
         ImGui::CalcTextSize(button).x;
}

void ZrvPlayer::drawAuthControl() {
  ImGui::AlignTextToFramePadding();
  // The name goes through "%s" so that a percent sign in it is not read as a format.
  ImGui::TextColored(ImVec4(1.0f, 1.0f, 1.0f, 1.0f), "%s", authBarLabel().c_str());
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x);
  if (AuthenticationManager::getInstance().isAuthenticated()) {
    if (RecordedWidgets::button("Sign Out")) {
      AuthenticationManager& account = AuthenticationManager::getInstance();
      account.logout();
      // The session ends here rather than when the service answers, so the
      // statistics asked for next carry no token of it.
      account.dropSession();
      fetchGameStats();
    }
    return;
  }
  if (RecordedWidgets::button("Sign In")) {
    // The flow manager is a shared instance and may call back after the player is gone, hence the
    // weak reference.
    AuthenticationFlowManager::getInstance().checkLogin([this, alive = std::weak_ptr<char>(lifetime)] {
      if (!alive.expired()) fetchGameStats();
    });
  }
}

void ZrvPlayer::drawEngagementGroup(float barWidth, float barHeight) {
  if (resourceId.empty() || !texturesLoaded || !loadFailure.empty()) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float icon = scaledSize(kControlBarIconSize);
  const float spacing = style.ItemSpacing.x;
  const float half = spacing / 2.0f;
  const float frame = style.FramePadding.x;
  // Read once, so the measured width and the buttons drawn agree even when drawAuthControl() ends
  // the session in the middle of this frame.
  const bool signedIn = AuthenticationManager::getInstance().isAuthenticated();
  const std::string plays = std::to_string(watchCount);
  const std::string likes = std::to_string(rate);
  // The sum follows the drawing order below, because the start position must be known before the
  // first item is drawn. A new item or gap has to be added in both places.
  float width = authControlWidth() + spacing + icon + half + ImGui::CalcTextSize(plays.c_str()).x + spacing +
                (2.0f * frame + icon) + half + ImGui::CalcTextSize(likes.c_str()).x;
  if (signedIn) width += 2.0f * frame + icon + spacing;
  // Right-aligned and centred on the icon's height: a bar of 1000 by 40 with a group of 300,
  // padding 8 and icon 24 starts at 692, 8.
  ImGui::SetCursorPos(ImVec2(barWidth - width - style.WindowPadding.x, (barHeight - icon) / 2.0f));

  drawAuthControl();
  ImGui::SameLine(0.0f, spacing);
  ImGui::Image(controlBarTextures[EyeImage], ImVec2(icon, icon), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1));
  ImGui::SameLine(0.0f, half);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(plays.c_str());
  ImGui::SameLine(0.0f, spacing);

  // Both pictures share one id, so ImGui sees the same button when the liked state flips.
  const bool likePressed =
      liked ? engagementImageButton("##like_btn", controlBarTextures[HeartImage], icon, ImVec4(1.0f, 0.3f, 0.35f, 1.0f),
                                    "Don't like it")
            : engagementImageButton("##like_btn", controlBarTextures[HeartOutlineImage], icon,
                                    ImVec4(1.0f, 1.0f, 1.0f, 0.85f), "I love it");
  if (likePressed) {
    if (signedIn) {
      // The count's text was made above, so the changed number shows from the next frame on.
      sendLike(!liked);
    } else {
      AuthenticationFlowManager::getInstance().checkLogin([this, alive = std::weak_ptr<char>(lifetime)] {
        if (alive.expired()) return;
        fetchGameStats();
        sendLike(true);
      });
    }
  }
  ImGui::SameLine(0.0f, half);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(likes.c_str());

  if (!signedIn) return;
  ImGui::SameLine(0.0f, spacing);
  const bool favoritePressed =
      favorite ? engagementImageButton("##favorite_btn", controlBarTextures[StarImage], icon,
                                       ImVec4(1.0f, 0.82f, 0.25f, 1.0f), "Remove from favorites")
               : engagementImageButton("##favorite_btn", controlBarTextures[StarOutlineImage], icon,
                                       ImVec4(1.0f, 1.0f, 1.0f, 0.85f), "Add to favorites");
  if (favoritePressed) sendFavorite(!favorite);
}

// Keeps one request under way at a time. Calls made meanwhile collapse into a single repeat: three
// of them during one request cause one more, not three.
void ZrvPlayer::fetchGameStats() {
  if (resourceId.empty()) return;
  if (statsRequestInFlight) {
    statsRefetchPending = true;
    return;
  }
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client) return;
  // Set after the checks above, so that a missing client does not leave the flag standing and
  // block later fetches.
  statsRequestInFlight = true;
  statsRefetchPending = false;
  const std::string body = "action=gameStats&resource_id=" + resourceId + tokenParameter();
  client->httpPost(
      ApiConfig::getResourceUrl("").c_str(), body,
      [this, alive = std::weak_ptr<char>(lifetime)](std::shared_ptr<HttpRequestData> reply) {
        if (alive.expired()) return;
        // Cleared on failure too, and before the repeat below, which would otherwise just mark
        // itself as pending again.
        statsRequestInFlight = false;
        if (reply && reply->statusCode == 200 && !reply->responseBody.empty()) applyGameStats(reply->responseText());
        // A reply asked for under the former session may just have been applied; the repeat
        // fetches the numbers for the current one.
        if (statsRefetchPending) fetchGameStats();
      },
      kRetries, true, kTimeoutMs);
}

void ZrvPlayer::applyGameStats(const std::string& body) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object and
  // ends here.
  const Json reply = Json::parse(body, nullptr, false);
  if (!reply.is_object()) return;
  const auto success = reply.find("success");
  if (success == reply.end() || !success->is_boolean() || !success->get<bool>()) return;
  std::int32_t value = 0;
  // Each value is stored before the next is read, so a wrong type keeps what came before it: a
  // count of 12 followed by a textual rate updates watchCount and leaves rate, liked and favorite
  // as they were.
  if (!readInt(reply, "watch_count", value)) return;
  watchCount = value;
  if (!readInt(reply, "rate", value)) return;
  rate = value;
  if (!readInt(reply, "my_rate", value)) return;
  liked = value == 1;
  if (!readInt(reply, "is_favorite", value)) return;
  favorite = value == 1;

  // Collected in locals first, so the game's metadata is handed over complete or not at all.
  std::string thumbnail;
  std::string category;
  std::string owner;
  std::string name;
  if (!readString(reply, "thumbnail", thumbnail) || !readString(reply, "category", category) ||
      !readString(reply, "owner", owner)) {
    return;
  }
  if (!readInt(reply, "listed", value)) return;
  const bool listed = value == 1;
  if (!readString(reply, "resource_name", name)) return;
  ZrvMultiplayer::getInstance()->setGameMeta(gamePid, name, listed, owner, category, thumbnail);
}

// Shows the new state before the service has answered and undoes it on anything but status 200, a
// missing reply included.
void ZrvPlayer::sendLike(bool value) {
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client || resourceId.empty()) return;
  liked = value;
  // The step actually shown, so a refusal takes back exactly that: an
  // unlike at 0 changed nothing and gives nothing back.
  const std::int32_t before = rate;
  if (value) {
    rate = rate == std::numeric_limits<std::int32_t>::max() ? rate : rate + 1;
  } else {
    rate = std::max(rate - 1, 0);
  }
  // The step is 1, -1 or 0. An unlike at 5 shows 4 with step -1, and a refusal gives 4 + 1 = 5
  // again.
  const std::int32_t step = rate - before;
  const std::string body =
      "action=setLike&resource_id=" + resourceId + "&like=" + (value ? "1" : "0") + tokenParameter();
  client->httpPost(
      ApiConfig::getResourceUrl("").c_str(), body,
      [this, value, step, alive = std::weak_ptr<char>(lifetime)](std::shared_ptr<HttpRequestData> reply) {
        if (alive.expired() || (reply && reply->statusCode == 200)) return;
        liked = !value;
        // Calculated in 64 bits because taking back an unlike at the 32-bit maximum would
        // overflow; the result is held between 0 and that maximum.
        rate = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::int64_t{rate} - step, 0, std::numeric_limits<std::int32_t>::max()));
      },
      kRetries, true, kTimeoutMs);
}

// Works like sendLike() without a count, so a refusal has just the flag to turn back.
void ZrvPlayer::sendFavorite(bool value) {
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client || resourceId.empty()) return;
  favorite = value;
  const std::string body =
      "action=setFavorite&resource_id=" + resourceId + "&favorite=" + (value ? "1" : "0") + tokenParameter();
  client->httpPost(
      ApiConfig::getResourceUrl("").c_str(), body,
      [this, value, alive = std::weak_ptr<char>(lifetime)](std::shared_ptr<HttpRequestData> reply) {
        if (alive.expired() || (reply && reply->statusCode == 200)) return;
        favorite = !value;
      },
      kRetries, true, kTimeoutMs);
}

// The liked and favourite flags are read again with the token now held; during a running fetch
// this merely queues the repeat.
void ZrvPlayer::onAuthChanged() { fetchGameStats(); }

}  // namespace Zorvane3D
