#include "engine/core/DocumentPlayFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A Function that counts the game's `score` onto a label, run by each kind
// of caller of a played game on the headless timed engine: the count must
// reach the variable of the block the Function stands in, which the label
// shows, never a global. The headless engine draws no screen, so it shows
// no level: the clicked objects stand outside every level there (the
// editor's and the player's tests click them in a level).
class FunctionCallersPlayTest : public DocumentPlayTest {
 protected:
  // A press and its release at the middle of the screen box the object was
  // last placed in.
  void click(const std::string& name) {
    ZrvBase2D* object = engine->get2DObjectByName(name);
    ASSERT_NE(object, nullptr) << name;
    float left = 0, top = 0, right = 0, bottom = 0;
    object->getCachedBounds(left, top, right, bottom);
    ASSERT_GT(right, left) << name << " has no box on the screen";
    const int x = static_cast<int>((left + right) / 2);
    const int y = static_cast<int>((top + bottom) / 2);
    engine->mousePressed(button(x, y, true));
    engine->mouseReleased(button(x, y, false));
  }
  std::string shown() { return eval("main.globalVars.shown.text"); }
};

// The label shows the block's `score` every frame; the Function only counts.
constexpr const char* kCounter =
    R"(<Label name="shown" text="Score: 0" x="100" y="40"/><Function name="addOne"><Increment var="score"/></Function>
    <Loop><Set var="shown.text" value="'Score: ' .. score"/></Loop>)";

}  // namespace

TEST_F(FunctionCallersPlayTest, eachCallerOfAFunctionCountsTheVariableOfItsBlock) {
  struct Caller {
    const char* name;
    // What calls, placed before the Var, and after it.
    const char* before;
    const char* after;
    // The object clicked five times; empty: the game's own calls count.
    const char* clicked;
    bool inLevel;
  };
  const Caller callers[] = {
      {"a Button's click", R"(<Button name="add" label="Add" x="300" y="300" onClick="addOne"/>)", "", "add", false},
      {"a Round button's click",
       R"(<RoundButton name="round" x="600" y="300"><IfMouse eventType="Click"><Call funcName="addOne"/></IfMouse></RoundButton>)",
       "", "round", false},
      {"a List's choice",
       R"(<List name="choices" x="800" y="200" addItem="one"><IfMouse eventType="Click"><Call funcName="addOne"/></IfMouse></List>)",
       "", "choices", false},
      {"Calls", "", R"(<Call funcName="addOne"/><Call funcName="addOne"/><Call funcName="addOne"/><Call funcName="addOne"/>
                     <Call funcName="addOne"/>)", "", true},
  };
  for (const Caller& caller : callers) {
    SCOPED_TRACE(caller.name);
    const std::string game = std::string(kCounter) + caller.before + R"(<Var var="score" value="0"/>)" + caller.after;
    ASSERT_NO_FATAL_FAILURE(playDocument(caller.inLevel ? "<Level name=\"game\">" + game + "</Level>" : game));
    for (int count = 1; *caller.clicked && count <= 5; ++count) {
      click(caller.clicked);
      const std::string expected = "Score: " + std::to_string(count);
      EXPECT_TRUE(framesUntil([this] { frame(); }, [&] { return shown() == expected; }, std::chrono::seconds(10)))
          << "the label shows \"" << shown() << "\" after click " << count;
    }
    EXPECT_TRUE(framesUntil([this] { frame(); }, [&] { return shown() == "Score: 5"; }, std::chrono::seconds(10)))
        << "the label shows \"" << shown() << "\"";
    EXPECT_EQ(eval("rawget(_G, 'score')"), "nil") << "a global was counted";
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    stopGame();
  }
}
