// Levels of played games: where a game starts, what the log says about its
// levels, and which levels it knows, played on the headless timed engine
// with the shipped schema.
#include "engine/core/DocumentPlayFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LevelsPlayTest : public DocumentPlayTest {
 protected:
  // The log's lines about entering levels, in their order.
  std::vector<std::string> levelLines() {
    std::vector<std::string> found;
    for (const std::string& line : ogre.log().lines()) {
      if (line.rfind("Setting level: ", 0) == 0 || line.rfind("Warning: Level ", 0) == 0) found.push_back(line);
    }
    return found;
  }
};

// A game whose every level holds a 3D object.
struct ThreeDGame {
  const char* what;
  const char* body;
  const char* start;
  std::vector<std::string> lines;
  std::vector<std::string> levels;
};

const ThreeDGame kThreeDGames[] = {
    {"two levels of cubes",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level>)",
     "A",
     {"Setting level: A"},
     {"A", "B"}},
    {"an object outside every level, before them",
     R"(<Cube name="free"/><Level name="B"><Sphere name="b"/></Level><Level name="A"><Cube name="a"/></Level>)",
     "B",
     {"Setting level: B"},
     {"B", "A"}},
    {"lights, labels and a group before each level's cube",
     R"(<Level name="A"><PointLight name="lamp"/><Label name="title" text="A"/><Group name="g"><Cube name="a"/></Group></Level>
        <Level name="B"><Label name="score" text="B"/><Cube name="b"/></Level>)",
     "A",
     {"Setting level: A"},
     {"A", "B"}},
    {"a level entered while the game loads",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level><SetLevel name="B"/>)",
     "B",
     {"Setting level: B"},
     {"A", "B"}},
    {"the next level taken while the game loads",
     R"(<Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level><IncrementLevel/>)",
     "B",
     {"Setting level: B"},
     {"A", "B"}},
    {"a level asked for before its objects exist",
     R"(<SetLevel name="B"/><Level name="A"><Cube name="a"/></Level><Level name="B"><Cube name="b"/></Level>)",
     "A",
     {"Warning: Level B does not exist.", "Setting level: A"},
     {"A", "B"}},
    {"no level at all", R"(<Cube name="free"/>)", "", {"Warning: Level  does not exist."}, {}},
};

}  // namespace

// Pinned: how these games start stays exactly as it was.
TEST_F(LevelsPlayTest, aGameWhoseLevelsAllHold3DObjectsStartsWhereItAlwaysDid) {
  for (const ThreeDGame& game : kThreeDGames) {
    SCOPED_TRACE(game.what);
    ogre.log().clear();
    playDocument(game.body);
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    EXPECT_EQ(engine->getCurLevel(), game.start);
    EXPECT_EQ(levelLines(), game.lines);
    EXPECT_EQ(engine->getLevelNames(), game.levels);
    stopGame();
  }
}
