/*
 * Feeds hand-built key and mouse events straight into the handlers of a headless engine and checks
 * the places an event can reach: the state Lua scripts read, the event bus and the listener chain.
 * The fixture hooks a recorder into the chain, and a test that watches the bus makes its own
 * recorder before it sends events. The mouse and full-screen managers are reached through
 * getInstance() and not through the fixture, so a test that changes their state has to put it
 * back.
 */
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/input/BusRecorder.h"
#include "engine/input/ChainRecorder.h"
#include "engine/input/InputEvents.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Evaluates an expression in the engine's Lua state and returns it as text, so booleans, numbers
// and strings compare alike: a frame rate of 60 gives "60". A script that fails gives "error: "
// and the reason, which then shows up in the failed comparison.
std::string lua(Zorvane3DEngine& engine, const std::string& expression) {
  auto result = LuaState::run(engine.getLua(), "return tostring(" + expression + ")");
  return result ? result.values.at(0).as<std::string>() : "error: " + result.error;
}

class EngineInputTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    engine->addListenerToChain(&chain);
  }
  void TearDown() override {
    auto mouse = ZrvMouseManager::getInstance();
    // A test that stops early on a failed ASSERT may leave the button down; clearing it here keeps
    // that from the next test.
    mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    HeadlessEngineTest::TearDown();
  }

  ChainRecorder chain;
};

}  // namespace

// Key code 97 is a lower-case letter, yet the key is found under both 'A' and 'a': names are
// matched without regard to case.
TEST_F(EngineInputTest, aKeyPressSetsTheGameStateFiresTheBusAndReachesTheChain) {
  BusRecorder bus{ZrvEventEnum::KeyPressed, ZrvEventEnum::KeyReleased};
  EXPECT_FALSE(engine->keyPressed(key(97, true))) << "no listener handled it";
  EXPECT_TRUE(engine->getKeyboard()->isKeyDown("A"));
  EXPECT_EQ(lua(*engine, "isKeyDown('A')"), "true");
  EXPECT_EQ(lua(*engine, "isKeyDown('a')"), "true");
  engine->keyReleased(key(97, false));
  EXPECT_EQ(lua(*engine, "isKeyDown('A')"), "false");
  ASSERT_EQ(bus.entries.size(), 2u);
  EXPECT_EQ(bus.entries[0].type, ZrvEventEnum::KeyPressed);
  EXPECT_EQ(bus.entries[0].key, 97);
  EXPECT_EQ(bus.entries[1].type, ZrvEventEnum::KeyReleased);
  EXPECT_EQ(chain.seen, (std::vector<std::string>{"keyPressed 97 mod 0", "keyReleased 97 mod 0"}));
}

// Key state is kept outside the Lua state, so a key held across a reset still reads as down in the
// new one.
TEST_F(EngineInputTest, isKeyDownSurvivesALuaReset) {
  engine->keyPressed(key(32, true));
  engine->resetLuaState();
  EXPECT_EQ(lua(*engine, "isKeyDown('Space')"), "true");
  engine->keyReleased(key(32, false));
}

TEST_F(EngineInputTest, aPressRecordsTheButtonForGamesAndReachesTheChain) {
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  engine->mousePressed(button(120, 45, true));
  // The button fields are the numbers 1 and 0, not booleans; in Lua 0 counts as true, so scripts
  // have to compare them.
  EXPECT_EQ(lua(*engine, "mouse.isLeftMouseDown"), "1");
  EXPECT_EQ(lua(*engine, "mouse.isRightMouseDown"), "0");
  EXPECT_EQ(lua(*engine, "mouse.x .. ',' .. mouse.y"), "120,45");
  engine->mouseReleased(button(121, 46, false));
  EXPECT_EQ(lua(*engine, "mouse.isLeftMouseDown"), "0");
  EXPECT_EQ(bus.types(), (std::vector<ZrvEventEnum>{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased}));
  EXPECT_EQ(chain.seen, (std::vector<std::string>{"mousePressed 1", "mouseReleased 1"}));
  EXPECT_FALSE(LuaState::run(engine->getLua(), "mouse.x = 3")) << "read-only";
}

// Under the lock a press and a motion return true though no chain listener saw them, while the bus
// still gets all three events.
TEST_F(EngineInputTest, withTheMouseLockedPressAndMotionSkipTheChainButReleaseDoesNot) {
  auto mouse = ZrvMouseManager::getInstance();
  // Without a window OGRE refuses the grab after the lock is recorded.
  EXPECT_ANY_THROW(mouse->setMouseLocked(true));
  ASSERT_TRUE(mouse->isMouseLocked());
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseMoved, ZrvEventEnum::MouseReleased};
  EXPECT_TRUE(engine->mousePressed(button(5, 5, true)));
  EXPECT_TRUE(engine->mouseMoved(motion(6, 6)));
  engine->mouseReleased(button(6, 6, false));
  EXPECT_EQ(bus.types(), (std::vector<ZrvEventEnum>{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseMoved,
                                                    ZrvEventEnum::MouseReleased}));
  EXPECT_EQ(chain.seen, std::vector<std::string>{"mouseReleased 1"});
  // Unlocking throws as well but still records the change, so the lock does not outlast the test.
  EXPECT_ANY_THROW(mouse->setMouseLocked(false));
  EXPECT_FALSE(mouse->isMouseLocked());
}

// A pending full-screen request takes one press and the release that belongs to it: both return
// true and leave no trace on the bus, in the chain or in the button state. The second click goes
// through as usual.
TEST_F(EngineInputTest, theClickThatReentersFullScreenAndItsReleaseAreSwallowed) {
  ZrvFullscreenManager* fullscreen = ZrvFullscreenManager::getInstance();
  fullscreen->requestFullscreen(true);
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  EXPECT_TRUE(engine->mousePressed(button(9, 9, true)));
  EXPECT_TRUE(engine->mouseReleased(button(9, 9, false)));
  EXPECT_TRUE(bus.entries.empty());
  EXPECT_TRUE(chain.seen.empty());
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));

  engine->mousePressed(button(9, 9, true));
  engine->mouseReleased(button(9, 9, false));
  EXPECT_EQ(bus.entries.size(), 2u) << "only one press is taken";
  fullscreen->requestFullscreen(false);
}

// The exception does not leave keyPressed: it is logged and the call returns true.
TEST_F(EngineInputTest, aFailingListenerIsLoggedAndTheEventCountsAsHandled) {
  chain.throws = true;
  EXPECT_TRUE(engine->keyPressed(key(65, true)));
  EXPECT_TRUE(ogre.log().contains("Error in keyPressed: listener broke"));
  EXPECT_TRUE(engine->getKeyboard()->isKeyDown("A")) << "the game's state was set before the chain";
  chain.throws = false;
  engine->keyReleased(key(65, false));
}

// The setters take integers: any non-zero value such as 5 means needed, 0 means not needed, and
// the float 1.0 makes the script fail.
TEST_F(EngineInputTest, gamesTellWhichMouseButtonsTheyUse) {
  const std::pair<const char*, bool> cases[] = {
      {"engine.setNeedsLeftMouseButton(5)", true}, {"engine.setNeedsLeftMouseButton(0)", false}};
  for (const auto& [call, expected] : cases) {
    ASSERT_TRUE(LuaState::run(engine->getLua(), call)) << call;
    EXPECT_EQ(engine->getNeedsLeftMouseButton(), expected) << call;
  }
  ASSERT_TRUE(LuaState::run(engine->getLua(), "engine.setNeedsRightMouseButton(1)"));
  EXPECT_TRUE(engine->getNeedsRightMouseButton());
  EXPECT_FALSE(LuaState::run(engine->getLua(), "engine.setNeedsRightMouseButton(1.0)")) << "integers only";
}

TEST_F(EngineInputTest, theSetUpValuesAreTheEnginesSetupObject) {
  EXPECT_EQ(lua(*engine, "engine.setup.frameRate"), "60");
  // The write runs without an error and yet the value stays 60, unlike mouse.x, where an
  // assignment fails the script.
  ASSERT_TRUE(LuaState::run(engine->getLua(), "engine.setup.frameRate = 144"));
  EXPECT_EQ(lua(*engine, "engine.setup.frameRate"), "60");
  engine->resetLuaState();
  EXPECT_EQ(lua(*engine, "engine.setup.frameRate"), "60") << "values survive a reset";
}
