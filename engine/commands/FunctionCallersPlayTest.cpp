#include "engine/core/DocumentPlayFixture.h"
#include "engine/input/InputEvents.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "testing/CriticalLines.h"

#include <gmock/gmock.h>

#include <algorithm>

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

// At run time a caller finds no function when none registered under its
// name, whether the document holds none (a Function renamed) or it has not
// registered yet: either way nothing ran, said at critical level with the
// name. Only the name the document holds nowhere is also an error of the
// generation, which marks the block.
TEST_F(FunctionCallersPlayTest, aCallerThatFindsNoFunctionSaysTheNameAtCriticalLevel) {
  CriticalLines critical;
  ASSERT_NO_FATAL_FAILURE(playDocument(
      R"(<Label name="shown" text="Score: 0" x="100" y="40"/><Var var="score" value="0"/>
      <Function name="addTwo"><Increment var="score"/></Function>
      <Button name="add" label="Add" x="300" y="300" onClick="addOne"/><Call funcName="addOne"/>
      <Call funcName="late"/>
      <If var="1" eq="1"><Function name="late"><Set var="shown.text" value="'late ran'"/></Function></If>
      <Call funcName="late"/>)"));
  const auto said = [&](const std::string& fragment) {
    return std::count_if(critical.lines.begin(), critical.lines.end(),
                         [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  };
  EXPECT_EQ(said("\xE2\x9A\xA0\xEF\xB8\x8F Function 'addOne' not found"), 1);
  EXPECT_EQ(said("no Function is named 'addOne'"), 2);
  EXPECT_EQ(said("Compile Error (Call #"), 1);
  EXPECT_EQ(said("Compile Error (Button 'add' #"), 1);
  // The Call before the If ran before its Function registered; the one
  // after found it.
  EXPECT_EQ(said("\xE2\x9A\xA0\xEF\xB8\x8F Function 'late' not found"), 1);
  EXPECT_EQ(said("no Function is named 'late'"), 0);
  EXPECT_EQ(shown(), "late ran");
  click("add");
  EXPECT_TRUE(framesUntil([this] { frame(); },
                          [&] { return said("ZrvBase2D: script function 'addOne' not found") == 1; },
                          std::chrono::seconds(10)));
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  stopGame();
}

// A Call in a loop that finds nothing says so once, then its count.
TEST_F(FunctionCallersPlayTest, aRepeatedCallThatFindsNoFunctionIsCountedNotSaidEachTime) {
  CriticalLines critical;
  ASSERT_NO_FATAL_FAILURE(playDocument(R"(<Loop><Call funcName="gone"/></Loop>)"));
  const std::string line = "\xE2\x9A\xA0\xEF\xB8\x8F Function 'gone' not found";
  const auto said = [&](const std::string& text) {
    return std::count(critical.lines.begin(), critical.lines.end(), text);
  };
  EXPECT_TRUE(framesUntil([this] { frame(); }, [&] { return said(line + " (10 times so far)") == 1; },
                          std::chrono::seconds(20)));
  EXPECT_EQ(said(line), 1);
  stopGame();
}
