#include "engine/core/SchemaEngineFixture.h"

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
  void settle() {
    for (int index = 0; index < 40 && engine->scriptLoadsInFlight > 0; ++index) frame();
  }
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
  EXPECT_THAT(printed, ::testing::HasSubstr("\u26A0\uFE0F Function 'x' not found"));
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
