/*
 * Keeps one score per player from the room's messages and draws them as an ImGui window. Nothing
 * arrives until init has registered a listener with the session; from then on receive filters each
 * message, changes the rows and leaves them sorted. draw only reads those rows, so their order on
 * screen is the order receive left. The destructor ends the listening that init began.
 */
#include "engine/multiplayer/ZrvPlayersScore.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/PlayerNameColours.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace Zorvane3D {

namespace {


// The number at the start of the text, after white space, as the C
// library's strtod reads it but in every locale; nothing when none can be
// read, it is beyond the double range or not finite.
std::optional<double> leadingNumber(const std::string& text) {
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  while (begin != end && (*begin == ' ' || (*begin >= '\t' && *begin <= '\r'))) ++begin;
  // std::from_chars takes no leading plus, so it is skipped here. In "+-5" it stays, so that the
  // text is refused instead of being read as -5.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  double value = 0.0;
  // Reading stops at the first character that cannot belong to the number: "42 followed by words"
  // gives 42.
  const auto [stop, error] = std::from_chars(begin, end, value);
  // "1e999" fails with a range error, but "inf" and "nan" parse without one and are caught by
  // isfinite.
  if (error != std::errc() || stop == begin || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

ZrvPlayersScore::ZrvPlayersScore() = default;

ZrvPlayersScore::~ZrvPlayersScore() {
  // Without init there is no listener, and listenerId is still -1.
  if (listening) ZrvMultiplayer::getInstance()->removeChatListener(listenerId);
}

void ZrvPlayersScore::init() {
  // A second registration would overwrite listenerId, and the first listener could then never be
  // removed.
  if (listening) return;
  // The destructor removes the listener, so it never outlives the widget.
  listenerId = ZrvMultiplayer::getInstance()->addChatListener([this](const ZrvMultiplayer::Message& message) {
    receive(message.subject, message.message, message.fromPlayerGuid, message.fromPlayer, message.fromRegistered);
  });
  listening = true;
}

void ZrvPlayersScore::receive(const std::string& subject, const std::string& text, const std::string& playerGuid,
                              const std::string& player, bool registered) {
  if (subject != ZrvMultiplayer::kScoreSubject) return;
  if (text == ZrvMultiplayer::kDepartureMessage) {
    // Erasing keeps the order of the remaining rows, so no sort is needed.
    std::erase_if(rows, [&](const ScoreRow& row) { return row.playerGuid == playerGuid; });
    return;
  }
  if (playerGuid.empty()) return;
  const std::optional<double> value = leadingNumber(text);
  // Leaves before the row is looked up, so unreadable text does not touch an earlier score.
  if (!value) return;
  const auto row =
      std::find_if(rows.begin(), rows.end(), [&](const ScoreRow& r) { return r.playerGuid == playerGuid; });
  if (row != rows.end()) {
    row->displayName = ZrvMultiplayerUtils::cleanPlayerName(player);
    row->score = *value;
    row->registered = registered;
  } else if (rows.size() < kMaxRows) {
    rows.push_back({playerGuid, ZrvMultiplayerUtils::cleanPlayerName(player), *value, registered});
  } else {
    return;
  }
  // The comparison needs scores without NaN, which leadingNumber guarantees. Players with equal
  // scores have no fixed order among themselves.
  std::sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) { return a.score > b.score; });
}

std::int32_t ZrvPlayersScore::shownScore(double score) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  // Limits come before the cast, since converting a double outside the int32 range is undefined
  // behaviour.
  if (score >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (score <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(score);
}

void ZrvPlayersScore::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvPlayersScore::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  Zorvane3DEngine* live = liveEngine();
  if (!live || !live->isRunning() || getVisible() <= 0.0f) return;
  const float s = live->getCurrentDPIScale();
  ImGui::SetNextWindowPos(ImVec2(convertXToScreen(getX()), convertYToScreen(getY())), ImGuiCond_Always,
                          ImVec2(0.0f, 0.0f));
  // Only a starting size: the user may resize the window, while the position above is set again
  // every frame.
  ImGui::SetNextWindowSize(ImVec2(width * s, height * s), ImGuiCond_FirstUseEver);
  constexpr float kUnbounded = std::numeric_limits<float>::max();
  ImGui::SetNextWindowSizeConstraints(ImVec2(160.0f * s, 80.0f * s), ImVec2(kUnbounded, kUnbounded));
  ImGui::SetNextWindowBgAlpha(getAlpha());
  // ImGui hides what follows "##" but uses the whole string as the window's identity. The xmlId
  // keeps tables of equal title apart, and a changed title makes a new window.
  const std::string id = title + "##playersScore" + std::to_string(xmlId);
  if (ImGui::Begin(id.c_str(), nullptr, ImGuiWindowFlags_None)) {
    // Skipped while the window is collapsed, so the rectangle then keeps its last values.
    windowRect = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x,
                  ImGui::GetWindowSize().y};
    if (rows.empty()) {
      ImGui::TextDisabled("No players");
    } else {
      for (const ScoreRow& row : rows) {
        ImGui::TextColored(row.registered ? kAccountNameColour : kGuestNameColour, "[%s]:", row.displayName.c_str());
        ImGui::SameLine(0.0f, 6.0f);
        ImGui::Text("%d", shownScore(row.score));
      }
    }
  }
  // ImGui requires End after each Begin, even one that returned false.
  ImGui::End();
}

void ZrvPlayersScore::initLua(lua_State* L) {
  LuaClass<ZrvPlayersScore> type(L, "ZrvPlayersScore");
  type.factories([] { return std::make_shared<ZrvPlayersScore>(); }).bases<ZrvBase2D>();
  // The script's addToScene takes no parent into account; the table is added with a null one.
  type.method("init", &ZrvPlayersScore::init)
      .method("addToScene", [](ZrvPlayersScore& table) { table.addToScene(nullptr); });
  bindPlacement2DMembers(type);
  type.property("width", &ZrvPlayersScore::getWidth, &ZrvPlayersScore::setWidth)
      .property("height", &ZrvPlayersScore::getHeight, &ZrvPlayersScore::setHeight)
      .property("title", &ZrvPlayersScore::getTitle, &ZrvPlayersScore::setTitle);
}

}  // namespace Zorvane3D
