#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// The in-game chat window of a multiplayer game: the room's "_chat" lines
// and a field that sends the player's own. Drawn with ImGui while the game
// runs; movable and resizable, so its place and size are the script's only
// when it first shows.
class ZrvChat : public ZrvBase2D {
 public:
  struct ChatLine {
    std::string player;
    std::string text;
    bool registered = false;
  };
  // Received lines are peer input: at most this many are kept, each text cut
  // to kMaxTextBytes and each name as a player name is.
  static constexpr std::size_t kMaxLines = 200;
  static constexpr std::size_t kMaxTextBytes = 1024;

  ZrvChat();
  ~ZrvChat() override;

  // Listens to the room's messages; once only.
  void init();
  void addToScene(ZrvBase2D* parentObject);
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  std::string getTitle() const { return title; }
  void setTitle(const std::string& value) { title = value; }
  const std::vector<ChatLine>& getLines() const { return lines; }
  // Where the window and its input field were drawn in the last frame, in
  // screen pixels (left, top, width, height); zero before the first.
  const std::array<float, 4>& getWindowRect() const { return windowRect; }
  const std::array<float, 4>& getInputRect() const { return inputRect; }

  static void initLua(lua_State* L);

 private:
  void receive(const std::string& subject, const std::string& text, const std::string& player, bool registered);

  std::string title = "Chat";
  std::vector<ChatLine> lines;
  std::array<char, 256> inputBuffer{};
  std::int32_t listenerId = -1;
  bool listening = false;
  std::array<float, 4> windowRect{};
  std::array<float, 4> inputRect{};
};

}  // namespace Zorvane3D
