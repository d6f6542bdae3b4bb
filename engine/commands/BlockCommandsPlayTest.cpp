/*
 * Plays small XML games on the running engine and reads the outcome back through Lua with eval,
 * from the engine's levels and models, and from the log. play replaces the stored source, starts
 * the engine and waits for loading; after that a test steps the frames itself, so timing is
 * counted in frames. Tests that play a second game call stop in between, and what the first run
 * saved can be loaded by the second.
 */
#include "engine/core/SchemaEngineFixture.h"
#include "engine/script/LuaReservedGlobals.h"

#include <OgreMaterialManager.h>

#include <gmock/gmock.h>

#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Games of arrays, random numbers, timers, ready actions, saved values,
// levels and restart, played on the headless timed engine at 60 frames a
// second with the shipped schema and a temporary HOME.
class BlockCommandsPlayTest : public SchemaEngineTest {
 protected:
  void settle() { ASSERT_TRUE(framesUntilLoaded()) << "the game did not load"; }
  void play(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->play();
    settle();
    // A failed ASSERT inside settle returns from settle alone, so control still arrives here and
    // the status needs its own check.
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
  void stop() {
    engine->stop(nullptr);
    settle();
  }
  // Frames until `condition` (Lua) holds, at most `limit`; the count run.
  int framesUntil(const std::string& condition, int limit) {
    for (int count = 0; count < limit; ++count) {
      // Tested before the frame is run, so a condition that already holds gives 0. The state after
      // the last frame isn't tested: a result equal to limit means the condition wasn't seen in
      // time.
      if (eval(condition) == "true") return count;
      frame();
    }
    return limit;
  }
};

}  // namespace

TEST_F(BlockCommandsPlayTest, everyGlobalOfASetUpEngineIsReservedForGeneratedNames) {
  play("");
  // Collects the keys of _G that are valid identifiers, since others couldn't clash with a
  // generated name. Identifiers hold no spaces, so a space can separate them.
  const std::string names = eval(
      "(function() local t = {} for k in pairs(_G) do "
      "if type(k) == 'string' and k:match('^[%a_][%w_]*$') then t[#t + 1] = k end end "
      "table.sort(t) return table.concat(t, ' ') end)()");
  std::istringstream words(names);
  std::vector<std::string> missing;
  for (std::string name; words >> name;) {
    if (!LuaReservedGlobals::contains(name)) missing.push_back(name);
  }
  EXPECT_THAT(missing, ::testing::IsEmpty()) << "every global of the engine belongs in LuaReservedGlobals";
}

TEST_F(BlockCommandsPlayTest, aTimeoutNamedLikeTheEngineLeavesTheEngineAlone) {
  // The timeout's own table would be called engine; if it replaced the global, setTimeOut would be
  // gone.
  play(R"(<Timeout seconds="0.1" name="engine"><Increment var="fired"/></Timeout>)");
  EXPECT_EQ(eval("type(engine.setTimeOut)"), "function");
  EXPECT_LT(framesUntil("fired == 1", 30), 30);
}

TEST_F(BlockCommandsPlayTest, arraysCountFromZeroAndEachNameHasItsOwnTable) {
  // The second Array for a follows the stored values; the length of 3 below shows that it kept
  // them.
  play(R"(<Array name="a"/>
    <SetArray name="a" posX="0" value="10"/><SetArray name="a" posX="1" value="11"/><SetArray name="a" posX="2" value="12"/>
    <SetArray name="b" posX="0" value="5"/>
    <SetArray name="grid" posX="1" posY="2" value="7"/>
    <Array name="a"/>)");
  EXPECT_EQ(eval("main.globalVars.a.length"), "3");
  EXPECT_EQ(eval("main.globalVars.a[\"1\"]"), "11");
  EXPECT_EQ(eval("main.globalVars.b[0]"), "5");
  EXPECT_EQ(eval("main.globalVars.b.length"), "1");
  EXPECT_EQ(eval("main.globalVars.a ~= main.globalVars.b"), "true");
  EXPECT_EQ(eval("main.globalVars.grid[1][2]"), "7");
  // Unset globals still read as the shared null object, untouched.
  EXPECT_EQ(eval("rawequal(main.globalVars.unset.field, _nullVal)"), "true");
  EXPECT_EQ(eval("getmetatable(_nullObj) ~= _arrayMT and next(_nullObj) == nil"), "true");
}

TEST_F(BlockCommandsPlayTest, aSavedValueOutlivesTheLuaStateAndCrossProjectFlagsMeetInOnePlace) {
  play(R"(<Save file="scores" fileKey="best" value="42"/>
    <Save file="shared" fileKey="k" value="7" crossProject="1"/>
    <Save file="../x" fileKey="k" value="1"/>)");
  const long refusals = logCount("ZrvSaveLoad: refused save file name '../x'");
  EXPECT_GE(refusals, 1);
  stop();
  play(R"(<Load file="scores" fileKey="best" target="best"/>
    <Load file="shared" fileKey="k" target="shared" crossProject="true"/>
    <Load file="shared" fileKey="k" target="ownProject"/>
    <Set var="escaped" value="1"/><Load file="../x" fileKey="k" target="escaped"/>)");
  EXPECT_EQ(eval("type(best) .. best"), "number42");
  EXPECT_EQ(eval("shared"), "7");
  // The 7 was saved with crossProject, so a Load without the flag doesn't find it and gives 0.
  EXPECT_EQ(eval("ownProject"), "0");
  // The variable was set to 1 before the Load, so 0 shows that a refused load still writes its
  // target.
  EXPECT_EQ(eval("escaped"), "0");
  EXPECT_GT(logCount("ZrvSaveLoad: refused save file name '../x'"), refusals);
}

// A platformer keeps its count of falls under the key named like its
// variable: the key is the text typed, each run goes on from the last, and
// nothing after the blocks is lost.
TEST_F(BlockCommandsPlayTest, aValueSavedUnderAKeyNamedLikeItsVariableComesBackInTheNextRun) {
  const std::string game = R"(<Var var="falls" value="0"/>
    <Load file="save" fileKey="falls" target="falls"/>
    <Cube name="ground" y="-100" width="2000" height="20" depth="2000"/>
    <Loop><If var="falls" ls="1000"><Increment var="falls"/><Save file="save" fileKey="falls" value="falls"/></If>
      <Set var="seen" value="falls"/></Loop>
    <Cube name="hero" y="50"/>)";
  Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
  int falls = 0;
  const auto playOnce = [&] {
    play(game);
    ASSERT_LT(framesUntil("seen ~= nil", 30), 30) << "the loop after the Save never ran";
    // The count must exceed the one the run before ended on: after 3, at least 4.
    ASSERT_EQ(eval("seen > " + std::to_string(falls)), "true") << eval("seen");
    EXPECT_NE(engine->getModelByName("ground"), nullptr);
    EXPECT_NE(engine->getModelByName("hero"), nullptr) << "the object after the blocks was not built";
    falls = std::stoi(eval("seen"));
    stop();
  };
  // The ASSERTs in the lambda return from the lambda alone; this wrapper ends the test at the
  // first run that fails.
  for (int run = 0; run < 3; ++run) ASSERT_NO_FATAL_FAILURE(playOnce()) << "run " << run;
}

TEST_F(BlockCommandsPlayTest, aTimeoutSetWhileStartingFiresOnceHalfASecondAfterPlay) {
  play(R"(<Timeout seconds="0.5"><Increment var="fired"/></Timeout>)");
  // The deadline counts from the frame the game began running in, the last
  // of its loading: 30 frames are 499.98 ms, the 31st reaches 0.5 s.
  EXPECT_EQ(framesUntil("fired == 1", 60), 31);
  // Two more seconds, four times the delay, so a timeout that repeated would raise the count.
  for (int index = 0; index < 120; ++index) frame();
  EXPECT_EQ(eval("fired"), "1");
}

TEST_F(BlockCommandsPlayTest, aWaitRunsAtOnceThenAtMostOnceASecond) {
  play(R"(<Loop><Wait seconds="1"><Increment var="w"/></Wait></Loop>)");
  ASSERT_EQ(framesUntil("w == 1", 5) < 5, true);
  std::vector<int> runs{0};
  for (int index = 1; index <= 200; ++index) {
    frame();
    // The list starts with the run already seen, so its size is the expected w; a different w
    // marks a new run at this frame.
    if (eval("w") != std::to_string(runs.size())) runs.push_back(index);
  }
  // 60 frames are 999.96 ms, just short of a second, so the next run comes at the 61st: 0, 61, 122
  // and 183 fall within the 200 frames.
  ASSERT_EQ(runs.size(), 4u);
  for (std::size_t index = 1; index < runs.size(); ++index) {
    EXPECT_EQ(runs[index] - runs[index - 1], 61) << "more than 1000 ms between runs";
  }
}

TEST_F(BlockCommandsPlayTest, readyActionsRunOnceWhenTheWholeGameHasLoaded) {
  // The source raises later after OnReady, yet sawLater ends at 1, because the ready actions
  // waited for it.
  play(R"(<OnReady><Increment var="ready"/><Increment var="sawLater" value="later"/></OnReady>
    <Increment var="later"/>)");
  for (int index = 0; index < 10; ++index) frame();
  EXPECT_EQ(eval("ready"), "1");
  EXPECT_EQ(eval("sawLater"), "1");
}

TEST_F(BlockCommandsPlayTest, levelCommandsSwitchLevelsAndTheNextAfterTheLastIsTheFirst) {
  play(R"(<Timeout seconds="0.1"><SetLevel name="three"/><Increment var="switched"/></Timeout>
    <Timeout seconds="0.2"><IncrementLevel/><Increment var="switched"/></Timeout>
    <Timeout seconds="0.3"><IncrementLevel/><Increment var="switched"/></Timeout>)");
  // The levels the game's objects would bring.
  for (const char* level : {"one", "two", "three"}) engine->addLevelIfNotExists(level);
  // The counter rises after the level command in the same timeout, so once it moves the switch has
  // been made. From three, the last level, the next is one, then two.
  ASSERT_LT(framesUntil("switched == 1", 30), 30);
  EXPECT_EQ(engine->getCurLevel(), "three");
  ASSERT_LT(framesUntil("switched == 2", 30), 30);
  EXPECT_EQ(engine->getCurLevel(), "one");
  ASSERT_LT(framesUntil("switched == 3", 30), 30);
  EXPECT_EQ(engine->getCurLevel(), "two");
}

TEST_F(BlockCommandsPlayTest, theSameSeedGivesTheSameDrawsAndUniqueDrawsDealEveryNumber) {
  const std::string draws = "random.random .. ' ' .. random.random .. ' ' .. random.random";
  play(R"(<SetRandom seed="42" max="100"/>)");
  const std::string first = eval(draws);
  stop();
  play(R"(<SetRandom seed="42" max="100"/>)");
  EXPECT_EQ(eval(draws), first);
  stop();
  play(R"(<SetRandom seed="-5" min="1" max="6" integerNumbers="1" uniqueNumbers="true"/>)");
  // Six draws from 1 to 6 without repeats must give each number once; sorting removes the order in
  // which they came.
  EXPECT_EQ(eval("(function() local t = {} for i = 1, 6 do t[i] = random.random end table.sort(t) "
                 "return table.concat(t, ',') end)()"),
            "1,2,3,4,5,6");
}

TEST_F(BlockCommandsPlayTest, aRestartWhilePlayingReloadsAfterTheLuaThatFollowsIt) {
  const std::string game = R"(<Var var="plays" value="0"/><Load fileKey="playCount" target="plays"/>
    <Increment var="plays"/><Save fileKey="playCount" value="plays"/><Set var="played" value="plays"/>
    <Load fileKey="after" target="afterSeen"/>
    <Timeout seconds="0.1"><If var="plays" eq="1"><Restart/><Save fileKey="after" value="1"/></If></Timeout>)";
  // The first run loads 0, saves playCount as 1 and, with plays at 1, restarts. The second counts
  // to 2, so its timeout doesn't restart again. That afterSeen is 1 there shows that the Save
  // behind Restart still ran before the reload.
  play(game);
  EXPECT_EQ(eval("played"), "1");
  for (int index = 0; index < 60 && eval("played") != "2"; ++index) frame();
  settle();
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_EQ(eval("played"), "2");
  EXPECT_EQ(eval("afterSeen"), "1");
}
