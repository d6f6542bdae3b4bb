#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace Zorvane3D {

// The score table of a multiplayer game: one row per player whose "_score"
// arrived, highest first; the session's departure notice removes a row.
// Drawn with ImGui while the game runs, always where the script puts it.
class ZrvPlayersScore : public ZrvBase2D {
 public:
  struct ScoreRow {
    std::string playerGuid;
    std::string displayName;
    double score = 0.0;
    bool registered = false;
  };
  // Peers may invent guids: rows past this many are not added.
  static constexpr std::size_t kMaxRows = 256;

  ZrvPlayersScore();
  ~ZrvPlayersScore() override;

  // Listens to the room's messages; once only.
  void init();
  void addToScene(ZrvBase2D* parentObject);
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  std::string getTitle() const { return title; }
  void setTitle(const std::string& value) { title = value; }
  float getWidth() const { return width; }
  void setWidth(float value) { width = value; }
  float getHeight() const { return height; }
  void setHeight(float value) { height = value; }
  const std::vector<ScoreRow>& getRows() const { return rows; }
  // Where the window was drawn in the last frame, in screen pixels (left,
  // top, width, height); zero before the first.
  const std::array<float, 4>& getWindowRect() const { return windowRect; }

  // A score as the table shows it: truncated toward zero into an int32.
  static std::int32_t shownScore(double score);

  static void initLua(lua_State* L);

 private:
  void receive(const std::string& subject, const std::string& text, const std::string& playerGuid,
               const std::string& player, bool registered);

  std::string title = "Scores";
  float width = 500.0f;
  float height = 460.0f;
  std::vector<ScoreRow> rows;
  std::int32_t listenerId = -1;
  bool listening = false;
  std::array<float, 4> windowRect{};
};

}  // namespace Zorvane3D
