#include "engine/core/LoggedLuaErrors.h"
#include "engine/core/SchemaEngineFixture.h"
#include "testing/CriticalLines.h"

#include <OgreMaterialManager.h>
#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Games of flow commands played on the headless timed engine, 60 frames a
// second, with the shipped schema. What a game keeps in globals (names no
// Var declares) is read back with eval; a Set of a plain word would assign
// the word as text, so values move between variables by Increment.
class FlowPlayTest : public SchemaEngineTest {
 protected:
  void SetUp() override {
    SchemaEngineTest::SetUp();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  }
  void settle() { ASSERT_TRUE(framesUntilLoaded()) << "the game did not load"; }
  // Plays the game; what its Lua printed while it loaded is kept.
  void play(const std::string& body) {
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    ::testing::internal::CaptureStdout();
    engine->play();
    settle();
    printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
  std::size_t loopsNamed(const std::string& prefix) {
    std::size_t count = 0;
    for (const LoopData& loop : engine->getLoopFunctions()) count += loop.name.rfind(prefix, 0) == 0 && !loop.removed;
    return count + engine->getLoopFunctionsToAdd().size();
  }

  std::string printed;
};

}  // namespace

TEST_F(FlowPlayTest, aLoopRunsItsBodyUntilItsStopConditionHoldsAndIsThenGone) {
  play(R"(<Set var="n" value="0"/><Loop until="n" ge="3"><Increment var="n" value="1"/><Increment var="runs"/></Loop>)");
  for (int index = 0; index < 3; ++index) frame();
  EXPECT_EQ(loopsNamed("loop"), 1u);
  for (int index = 0; index < 6; ++index) frame();
  EXPECT_EQ(eval("n"), "3");
  EXPECT_EQ(eval("runs"), "3");
  EXPECT_EQ(loopsNamed("loop"), 0u);
}

TEST_F(FlowPlayTest, aLoopsRateDecidesOnWhichTicksItRuns) {
  struct Case {
    int maxFps;
    int runsInSixFrames;
  };
  const Case cases[] = {{30, 3}, {25, 3}, {20, 2}, {60, 6}, {45, 6}, {120, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxFps);
    play("<Loop maxFps=\"" + std::to_string(c.maxFps) + "\"><Increment var=\"ticks\"/></Loop>");
    for (int index = 0; index < 4; ++index) frame();
    run("ticks = 0");
    for (int index = 0; index < 6; ++index) frame();
    EXPECT_EQ(eval("ticks"), std::to_string(c.runsInSixFrames));
    engine->stop(nullptr);
    settle();
    store->clear();
  }
}

TEST_F(FlowPlayTest, everyFunctionOfTheCalledNameRunsInOrderWithTheCallsArguments) {
  CriticalLines critical;
  play(R"(
    <Call funcName="hit" arg1="7"/>
    <Function name="hit"><Var var="arg1" value="0"/><Increment var="total" value="arg1"/></Function>
    <Function name="hit"><Var var="arg1" value="0"/><Increment var="second" value="total"/><Increment var="own" value="arg1"/></Function>
    <Var var="held" value="3"/>
    <Function name="show"><Var var="arg1" value="0"/><Increment var="shown" value="arg1"/></Function>
    <Call funcName="show" arg1="held"/>
    <Call funcName="x"/>
  )");
  EXPECT_EQ(eval("total"), "7");
  EXPECT_EQ(eval("second"), "7");
  EXPECT_EQ(eval("own"), "7");
  EXPECT_EQ(eval("shown"), "3");
  EXPECT_THAT(critical.lines, ::testing::Contains("\u26A0\uFE0F Function 'x' not found"));
}

TEST_F(FlowPlayTest, aFunctionsBodyWithoutTheArgumentKeepsItsVariablesValue) {
  play(R"(<Function name="f"><Var var="arg1" value="4"/><Increment var="seen" value="arg1"/></Function><Call funcName="f"/>)");
  EXPECT_EQ(eval("seen"), "4");
}

TEST_F(FlowPlayTest, aCountedLoopRunsWhenPlayedAndNeverInEditMode) {
  const std::string game = R"(<For var="i" from="1" to="3"><Increment var="count"/><Set var="last" value="i"/></For>)";
  play(game);
  EXPECT_EQ(eval("count"), "3");
  EXPECT_EQ(eval("last"), "3");
  engine->stop(nullptr);
  settle();
  store->clear();
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + game + "</Quillmoor3D>"));
  engine->updateScript(false, nullptr, false);
  settle();
  EXPECT_FALSE(engine->isRunning());
  EXPECT_EQ(eval("count"), "nil");
}

TEST_F(FlowPlayTest, conditionsTakeTheirFirstHoldingBranch) {
  play(R"(
    <Set var="a" value="2"/>
    <If var="a" eq="1"><Set var="r" value="1"/><ElseIf var="a" eq="2"><Set var="r" value="2"/></ElseIf><Else><Set var="r" value="3"/></Else></If>
    <If var="a" gt="5"><Set var="s" value="1"/><Else><Set var="s" value="3"/></Else></If>
  )");
  EXPECT_EQ(eval("r"), "2");
  EXPECT_EQ(eval("s"), "3");
}

// "abc" names nothing: the Increment's sum fails when it runs, as a value
// typed into a number field does. Wherever the block stands, it costs only
// itself: the blocks and objects after it are still made, in play and in
// the edit view, and its error is logged once, naming it.
TEST_F(FlowPlayTest, aBlockThatFailsWhenItRunsCostsOnlyItselfWhereverItStands) {
  constexpr const char* kFailing = R"(<Increment var="n" value="abc"/>)";
  struct Case {
    const char* where;
    std::string body;
    // Lua that holds once what follows the failing block has run.
    const char* ran;
    // Whether the edit view runs the blocks too (loops and events do not).
    bool inEditView;
  };
  const std::string failing = kFailing;
  const Case cases[] = {
      {"the main program", failing + R"(<Increment var="after"/>)", "after == 1", true},
      {"a level", R"(<Level name="Start">)" + failing + R"(<Cube name="ground"/><Increment var="after"/></Level>)",
       "after == 1 and main.globalVars.ground.name == 'ground'", true},
      {"an object", R"(<Cube name="box">)" + failing + R"(<Increment var="after"/></Cube><Increment var="later"/>)",
       "after == 1 and later == 1", true},
      {"a branch", R"(<If var="1" eq="1">)" + failing + R"(<Increment var="after"/></If>)", "after == 1", true},
      {"a variable's value", R"(<Var var="v" value="abc * 2"/><Increment var="after"/>)", "after == 1", true},
      {"a loop", R"(<Loop>)" + failing + R"(<Increment var="after"/></Loop>)", "(after or 0) >= 3", false},
      {"a function", R"(<Function name="f">)" + failing + R"(<Increment var="after"/></Function><Call funcName="f"/>)",
       "after == 1", true},
      {"an event", R"(<OnReady>)" + failing + R"(<Increment var="after"/></OnReady>)", "after == 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const std::size_t from = ogre.log().lines().size();
    store->clear();
    play(c.body);
    for (int count = 0; count < 60 && eval(c.ran) != "true"; ++count) frame();
    EXPECT_EQ(eval(c.ran), "true");
    const std::vector<std::string> errors = loggedLuaErrors(ogre.log().lines(), from);
    ASSERT_FALSE(errors.empty());
    const pugi::xml_node failed = store->getMainSourceFile()->select_node("//*[starts-with(@value, 'abc')]").node();
    EXPECT_THAT(errors.front(), ::testing::StartsWith("⚠️ Lua Error (" + std::string(failed.name()) + " #" +
                                                       failed.attribute("id").value() + "): attempt to "));
    // A loop's says its count; nothing else says it again.
    for (std::size_t i = 1; i < errors.size(); ++i) EXPECT_THAT(errors[i], ::testing::HasSubstr("the same error"));

    engine->stop(nullptr);
    settle();
    if (c.inEditView) EXPECT_EQ(eval(c.ran), "true") << "in the edit view";
  }
}

// A Load whose target takes no value fails when it runs, as the level's
// Load of a key named like its variable did: the level's objects after it
// are still made, in play and in the edit view, and its error names it.
TEST_F(FlowPlayTest, aLoadThatFailsWhenItRunsLeavesTheLevelsLaterObjectsMade) {
  const std::size_t from = ogre.log().lines().size();
  play(R"(<Level name="Start"><Cube name="ground"/><Load fileKey="best" target="ground.position"/>)"
       R"(<Cube name="platform"/><Cube name="hero"/></Level>)");
  const auto built = [this] {
    return engine->getModelByName("ground") && engine->getModelByName("platform") && engine->getModelByName("hero");
  };
  EXPECT_TRUE(built());
  const std::vector<std::string> errors = loggedLuaErrors(ogre.log().lines(), from);
  ASSERT_EQ(errors.size(), 1u) << printed;
  const std::string load = store->getMainSourceFile()->select_node("//Load").node().attribute("id").value();
  EXPECT_EQ(errors[0], "⚠️ Lua Error (Load #" + load + "): ZrvCube has no property 'position'");
  engine->stop(nullptr);
  settle();
  EXPECT_TRUE(built()) << "in the edit view";
}
