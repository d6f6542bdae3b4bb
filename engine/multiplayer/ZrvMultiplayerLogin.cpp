// The join window: the player's name, the room, the relay's open rooms and
// the Join and Cancel buttons.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/multiplayer/PlayerNameColours.h"
#include "engine/multiplayer/ZrvGuestName.h"
#include "engine/multiplayer/ZrvMultiplayerJson.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"
#include "utils/net/Utf8Cut.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace Zorvane3D {

namespace {

const ImVec4 kErrorColour(1.0f, 0.45f, 0.45f, 1.0f);

// Whole UTF-8 characters only, so a long name never ends mid-character.
void copyInto(std::array<char, ZrvMultiplayer::kLoginFieldBytes>& field, const std::string& text) {
  // One byte is held back for the terminating zero: a field of 64 bytes keeps at most 63 of text.
  const std::string_view kept = utf8Prefix(text, field.size() - 1);
  // string_view::copy writes no terminator, so without the fill the tail of a longer earlier text
  // would stay behind the new one.
  field.fill('\0');
  kept.copy(field.data(), kept.size());
}

// ImGui keeps these bounds for the last item submitted only, so this has to be called right after
// the widget it measures.
ZrvMultiplayer::LoginRect lastItemRect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

// One room as the relay reported it; false for anything else.
bool readRoom(const nlohmann::json& element, ZrvMultiplayer::RoomEntry& entry) {
  if (!element.is_object()) return false;
  if (const auto count = element.find("count"); count != element.end()) {
    if (!count->is_number()) return false;
    // A count that is no int32 (1e300, say) is as wrong as a string.
    const double value = count->get<double>();
    // The range is checked before the cast because converting a double outside int32 is undefined.
    // Written as a negated "inside", the test also refuses NaN, which compares false with
    // everything. A fraction passes and is truncated: 2.7 becomes 2.
    if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())) {
      return false;
    }
    entry.count = static_cast<std::int32_t>(value);
  }
  // An absent name reads as empty and the element still counts as a room; a name of another type
  // refuses the element.
  if (!readRelayString(element, "room", entry.room)) return false;
  entry.room = cutRelayText(entry.room, ZrvMultiplayer::kMaxRoomNameBytes);
  return true;
}

}  // namespace

// Runs once per frame. The first frame of an opening fills the fields and asks for the rooms;
// later frames draw what the user has made of them, and a click on Join or Cancel is acted on in
// the frame that sees it.
void ZrvMultiplayer::drawLogin() {
  // Emptied before the early return, so a closed window leaves no rectangles behind and the room
  // lines of earlier frames do not pile up.
  loginLayout = {};
  if (!showLogin) return;
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::string serverUrl = privateServerUrl.empty() ? defaultServerUrl() : privateServerUrl;
  // Without this guard each frame would overwrite what is being typed and send another room
  // request.
  if (!loginInitialized) {
    copyInto(nameInput, playerName);
    copyInto(roomInput, room);
    loginInitialized = true;
    connectAsGuest = false;
    fetchRoomList(serverUrl);
  }
  const float s = engine ? engine->getCurrentDPIScale() : 1.0f;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                         ImVec2(0.5f, 0.5f));
  // The height of 0 lets ImGui fit the window to its contents, and the 0.5 pivot above keeps it
  // centred as an error line makes it taller. At a scale of 1.5 the width is 540.
  ImGui::SetNextWindowSize(ImVec2(360.0f * s, 0.0f), ImGuiCond_Always);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoCollapse;
  if (ImGui::Begin("Multiplayer", nullptr, kFlags)) {
    loginLayout.window = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x,
                          ImGui::GetWindowSize().y};
    if (!loginError.empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
      // Passed through "%s" so that a percent sign in the error is not read as a format.
      ImGui::TextWrapped("%s", loginError.c_str());
      ImGui::PopStyleColor();
      ImGui::Separator();
    }

    const AuthenticationManager& account = AuthenticationManager::getInstance();
    const bool signedIn = account.isAuthenticated();
    // Becomes true only in the account branch below, so a player who is signed out or has ticked
    // the guest box joins unregistered.
    bool joinRegistered = false;
    std::string nameError;
    ImGui::TextUnformatted("Player name");
    ImGui::SetNextItemWidth(-1.0f);
    if (signedIn && !connectAsGuest) {
      // Copied each frame, so the field follows the account even if it changes while the window is
      // open. Once the guest box is ticked the copying stops and the account name remains as text
      // to edit.
      copyInto(nameInput, account.getUsername());
      RecordedWidgets::inputText("##mpName", nameInput.data(), nameInput.size(), ImGuiInputTextFlags_ReadOnly);
      loginLayout.nameField = lastItemRect();
      joinRegistered = true;
      RecordedWidgets::checkbox("Connect as guest", &connectAsGuest);
      loginLayout.guestCheckbox = lastItemRect();
      ImGui::SameLine();
      ImGui::TextColored(kAccountNameColour, "(your account)");
    } else {
      // The + 1 is for the terminating zero, and the sum must not exceed the size of nameInput.
      // This limits typing only: a longer name may have been filled in beforehand, and the
      // validation below has to refuse it.
      RecordedWidgets::inputText("##mpName", nameInput.data(), ZrvGuestName::kMaxBytes + 1);
      loginLayout.nameField = lastItemRect();
      if (signedIn) {
        RecordedWidgets::checkbox("Connect as guest", &connectAsGuest);
        loginLayout.guestCheckbox = lastItemRect();
      } else {
        ImGui::TextDisabled("Not signed in \xE2\x80\x94 joining as guest.");
      }
      // Runs after the field was drawn, so the message and the Join button judge this frame's
      // text. Account names skip this check and leave nameError empty.
      nameError = ZrvGuestName::validate(nameInput.data());
      if (!nameError.empty()) ImGui::TextColored(kErrorColour, "%s", nameError.c_str());
    }

    ImGui::TextUnformatted("Room (type a new one or pick below)");
    ImGui::SetNextItemWidth(-1.0f);
    RecordedWidgets::inputText("##mpRoom", roomInput.data(), roomInput.size());
    loginLayout.roomField = lastItemRect();

    drawLoginRoomList(serverUrl, s);

    ImGui::BeginDisabled(nameInput[0] == '\0' || !nameError.empty());
    const bool join = RecordedWidgets::button("Join", ImVec2(120.0f * s, 0.0f));
    loginLayout.joinButton = lastItemRect();
    // Closed before Cancel is drawn, which stays clickable whatever the name is.
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancel = RecordedWidgets::button("Cancel", ImVec2(120.0f * s, 0.0f));
    loginLayout.cancelButton = lastItemRect();
    if (join) {
      submitLogin(nameInput.data(), roomInput.data(), joinRegistered);
    } else if (cancel) {
      cancelLogin();
    }
  }
  // ImGui wants End called whatever Begin returned; the same holds for BeginChild and EndChild in
  // the room list.
  ImGui::End();
}

void ZrvMultiplayer::drawLoginRoomList(const std::string& serverUrl, float dpiScale) {
  // The old rooms stay on show during a refresh, since the list is replaced only when a usable
  // reply arrives.
  if (RecordedWidgets::button("Refresh rooms")) fetchRoomList(serverUrl);
  loginLayout.refreshButton = lastItemRect();
  ImGui::SameLine();
  ImGui::TextUnformatted(roomListLoading ? "loading..." : "");
  if (ImGui::BeginChild("##roomlist", ImVec2(0.0f, 90.0f * dpiScale), true)) {
    if (rooms.empty()) {
      ImGui::TextDisabled("No open rooms");
    } else {
      // The relay's text is drawn whole beside a line of its own id: as a
      // label, "##" would hide its rest and "###" change its id.
      const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
      // Only the lines scrolled into view are submitted, which is why roomLines stores each
      // rectangle with its room index.
      ImGuiListClipper clipper;
      clipper.Begin(static_cast<int>(rooms.size()));
      while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
          const RoomEntry& entry = rooms[static_cast<std::size_t>(i)];
          const std::string line = entry.room + "  (" + std::to_string(entry.count) + ")";
          // Every selectable below has the same label, so the index is what tells the lines apart,
          // even for two rooms of equal name and count.
          ImGui::PushID(i);
          const bool clicked = ImGui::Selectable("##room", false);
          RecordedWidgets::recordLastItemText(line, 0);
          loginLayout.roomLines.emplace_back(static_cast<std::size_t>(i), lastItemRect());
          ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), textColour, line.data(),
                                              line.data() + line.size());
          // Takes the bare room name, not the drawn line, which has the player count appended.
          if (clicked) copyInto(roomInput, entry.room);
          ImGui::PopID();
        }
      }
    }
  }
  ImGui::EndChild();
}

std::string ZrvMultiplayer::roomListUrl(const std::string& serverUrl) const {
  std::string url = serverUrl.empty() ? defaultServerUrl() : serverUrl;
  if (url.empty()) return "";
  if (url.rfind("wss://", 0) == 0) {
    url.replace(0, 6, "https://");
  } else if (url.rfind("ws://", 0) == 0) {
    url.replace(0, 5, "http://");
  }
  // The query goes before the trailing slash is looked for: a path of "/game/?x=1" becomes
  // "/game/" and then "/game". In the other order the slash would stay and the result would hold
  // "//rooms". Without a '?' the whole text is kept.
  url = url.substr(0, url.find('?'));
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/rooms?project=" + UrlUtils::urlEncode(projectGuid);
}

void ZrvMultiplayer::fetchRoomList(const std::string& serverUrl) {
  const std::string url = roomListUrl(serverUrl);
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const std::shared_ptr<MyHttpClient> client = engine ? engine->getHttpClient() : nullptr;
  // Returns before the loading flag is set, because without a request no reply would come to clear
  // it.
  if (url.empty() || !client) return;
  roomListLoading = true;
  // The callback holds a plain pointer to this session, which therefore has to outlive the
  // request.
  client->httpGet(
      url.c_str(), [this](std::shared_ptr<HttpRequestData> reply) { receiveRoomList(reply); }, false, 3, false,
      false);
}

void ZrvMultiplayer::receiveRoomList(const std::shared_ptr<HttpRequestData>& reply) {
  // Cleared before any check, so a failed request also ends the "loading..." note. Such a reply
  // leaves the previous rooms in place.
  roomListLoading = false;
  if (!reply || reply->statusCode < 200 || reply->statusCode > 299) return;
  const nlohmann::json parsed = parseRelayJson(reply->responseText());
  // Text that does not parse reads as null, which no relay sends.
  if (parsed.is_null()) return;
  rooms = readRoomList(parsed);
}

std::vector<ZrvMultiplayer::RoomEntry> ZrvMultiplayer::readRoomList(const nlohmann::json& reply) {
  std::vector<RoomEntry> read;
  const auto take = [&read](const nlohmann::json& element) {
    RoomEntry entry;
    // The first element that is no room ends the list and the rooms before it are kept: a room,
    // then 7, then another room gives one entry. The size is tested first, so nothing past the
    // limit is read.
    if (read.size() >= kMaxRooms || !readRoom(element, entry)) return false;
    read.push_back(std::move(entry));
    return true;
  };
  if (reply.is_array() || reply.is_object()) {
    // Iterating an object visits its member values, so rooms keyed by some name are read like an
    // array. A lone room object yields none, as its members are not objects themselves.
    for (const nlohmann::json& element : reply) {
      if (!take(element)) break;
    }
  } else {
    // A bare number, string, boolean or null is no object, so the list stays empty.
    take(reply);
  }
  return read;
}

}  // namespace Zorvane3D
