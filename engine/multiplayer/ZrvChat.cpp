/*
 * Shows a room's chat in an ImGui window and sends what the player types there. Relayed messages
 * reach receive through the listener that init registers, while draw adds the player's own lines
 * when Enter is pressed; both end up in lines, which draw lists anew each frame. Without init the
 * window still draws and sends, but shows nothing from others. The listener holds a bare this, so
 * the destructor has to take it off the session.
 */
#include "engine/multiplayer/ZrvChat.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/PlayerNameColours.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/ui2d/Common2DMembers.h"
#include "utils/net/Utf8Cut.h"

#include <imgui.h>

#include <limits>

namespace Zorvane3D {

namespace {


// ImGui keeps the last item's two corners, and callers want left, top, width and height: (10, 20)
// to (110, 45) becomes {10, 20, 100, 25}.
std::array<float, 4> chatItemRect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

}  // namespace

ZrvChat::ZrvChat() = default;

ZrvChat::~ZrvChat() {
  if (listening) ZrvMultiplayer::getInstance()->removeChatListener(listenerId);
}

void ZrvChat::init() {
  if (listening) return;
  // The destructor removes the listener, so it never outlives the widget.
  listenerId = ZrvMultiplayer::getInstance()->addChatListener([this](const ZrvMultiplayer::Message& message) {
    receive(message.subject, message.message, message.fromPlayer, message.fromRegistered);
  });
  listening = true;
}

void ZrvChat::receive(const std::string& subject, const std::string& text, const std::string& player,
                      bool registered) {
  if (subject != ZrvMultiplayer::kChatSubject) return;
  lines.push_back({ZrvMultiplayerUtils::cleanPlayerName(player), std::string(utf8Prefix(text, kMaxTextBytes)),
                   registered});
  if (lines.size() > kMaxLines) lines.erase(lines.begin());
}

void ZrvChat::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvChat::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  Zorvane3DEngine* live = liveEngine();
  if (!live || !live->isRunning() || getVisible() <= 0.0f) return;
  const float s = live->getCurrentDPIScale();
  // First use only: the player may move and size the window afterwards.
  ImGui::SetNextWindowPos(ImVec2(convertXToScreen(getX()), convertYToScreen(getY())), ImGuiCond_FirstUseEver,
                          ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(640.0f * s, 400.0f * s), ImGuiCond_FirstUseEver);
  constexpr float kUnbounded = std::numeric_limits<float>::max();
  ImGui::SetNextWindowSizeConstraints(ImVec2(280.0f * s, 160.0f * s), ImVec2(kUnbounded, kUnbounded));
  // ImGui shows the part before "##" and hashes the whole string, so two chats titled "Chat" stay
  // apart by xmlId. A new title is a new window to ImGui, placed by the first-use values again.
  const std::string id = title + "##chat" + std::to_string(xmlId);
  if (ImGui::Begin(id.c_str(), nullptr, ImGuiWindowFlags_None)) {
    windowRect = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x,
                  ImGui::GetWindowSize().y};
    // Leaves one framed row below the log for the input field.
    const float logHeight = ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing();
    if (ImGui::BeginChild("##chatlog", ImVec2(0.0f, logHeight), true)) {
      for (const ChatLine& line : lines) {
        ImGui::TextColored(line.registered ? kAccountNameColour : kGuestNameColour, "%s:", line.player.c_str());
        ImGui::SameLine(0.0f, 4.0f);
        ImGui::PushTextWrapPos(0.0f);
        // Peer text is passed as plain characters, not as a format, so a '%' in it is drawn as it
        // is.
        ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
        ImGui::PopTextWrapPos();
      }
      // A view at the bottom follows new lines; one scrolled up stays.
      if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputText("##chatinput", inputBuffer.data(), inputBuffer.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue)) {
      if (inputBuffer[0] != '\0') {
        const std::string text = inputBuffer.data();
        ZrvMultiplayer* session = ZrvMultiplayer::getInstance();
        session->sendMessage(ZrvMultiplayer::kChatSubject, text);
        // The player's own line is added here, under "You", and does not pass through receive.
        lines.push_back({"You", text, session->isRegistered()});
        inputBuffer.fill('\0');
      }
      // The next line can be typed at once.
      ImGui::SetKeyboardFocusHere(-1);
    }
    inputRect = chatItemRect();
  }
  // ImGui wants End after each Begin, even one that returned false for a collapsed window; the two
  // rects then keep their last values.
  ImGui::End();
}

void ZrvChat::initLua(lua_State* L) {
  LuaClass<ZrvChat> type(L, "ZrvChat");
  type.factories([] { return std::make_shared<ZrvChat>(); }).bases<ZrvBase2D>();
  type.method("init", &ZrvChat::init).method("addToScene", [](ZrvChat& chat) { chat.addToScene(nullptr); });
  bindPlacement2DMembers(type);
  type.property("title", &ZrvChat::getTitle, &ZrvChat::setTitle);
}

}  // namespace Zorvane3D
