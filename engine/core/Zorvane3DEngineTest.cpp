/*
 * Runs a headless engine through its core rules: one instance at a time, the Lua environment a
 * game sees, resetting and closing that environment, and actions put off to a later frame. Most
 * tests send a Lua expression through `eval` and compare the text that comes back, while the
 * others call the engine directly.
 */
#include "engine/core/EngineTestFixture.h"

#include "engine/script/ZrvEulerHelper.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreFrameListener.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// The code is pasted inside `tostring(...)`, so it must be an expression; statements need a
// function called on the spot. A failed run comes back as text starting with "error: ", which lets
// a test compare it like any other result.
std::string HeadlessEngineTest::eval(const std::string& code) {
  auto result = LuaState::run(engine->getLua(), "return tostring(" + code + ")");
  if (!result) return "error: " + result.error;
  return result.values.empty() ? "" : result.values.front().as<std::string>();
}

TEST_F(HeadlessEngineTest, secondEngineIsRefused) {
  try {
    // The constructor has to throw here; if it returned, the `FAIL` below would end the test.
    Zorvane3DEngine second("second");
    FAIL() << "a second engine was built";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Only one instance of Zorvane3DEngine is allowed");
  }
  // The refused constructor must not have replaced the registered instance.
  EXPECT_EQ(Zorvane3DEngine::getEngine(), engine.get());
}

TEST_F(HeadlessEngineTest, gamesSeeOnlyTheirLibrariesAndTheEngine) {
  // An undefined global is no error in Lua: it reads as nil, so `eval` gives "nil".
  for (const char* absent : {"require", "os", "io", "debug", "utf8", "package", "dofile", "loadfile", "view", "stage"}) {
    EXPECT_EQ(eval(absent), "nil") << absent;
  }
  EXPECT_EQ(eval("type(engine)"), "table");
  EXPECT_EQ(eval("type(random)"), "userdata");
  EXPECT_EQ(eval("engine.random == random"), "true");
  EXPECT_EQ(eval("engine.deltaTime"), "1.0");
  EXPECT_EQ(eval("engine.running()"), "false");
  EXPECT_EQ(eval("playStatus()"), "0");
  EXPECT_EQ(eval("isRunning()"), "false");
  EXPECT_EQ(eval("string.format('%d', table.unpack({3}))"), "3");
  EXPECT_EQ(eval("coroutine.wrap(function() return 5 end)()"), "5");
  // Angles are in degrees here: the standard `math.sin(90)` takes radians and would give about
  // 0.894.
  EXPECT_EQ(eval("math.sin(90)"), "1.0");
  EXPECT_EQ(eval("type(String)"), "table");
}

TEST_F(HeadlessEngineTest, loadAcceptsTextButNeverBinaryChunks) {
  EXPECT_EQ(eval("load('return 1 + 1')()"), "2");
  // `load` returns nil and a message on failure, and `select(2, ...)` keeps the message.
  // `string.dump` supplies the binary chunk.
  EXPECT_EQ(eval("select(2, load(string.dump(function() return 1 end)))"),
            "attempt to load a binary chunk (mode is 't')");
  // Asking for mode 'b' changes nothing: the message still names mode 't'.
  EXPECT_EQ(eval("select(2, load(string.dump(function() return 1 end), 'x', 'b'))"),
            "attempt to load a binary chunk (mode is 't')");
  // Text still loads under 'bt', and the fourth argument still serves as the chunk's environment,
  // so `x` is 7.
  EXPECT_EQ(eval("load('return x', 'chunk', 'bt', {x = 7})()"), "7");
}

TEST_F(HeadlessEngineTest, resetLuaStateDropsGameGlobalsAndRebuildsTheEngine) {
  ASSERT_EQ(eval("(function() leftover = 1; random.seed = 9; return leftover end)()"), "1");
  // The text of `random` is kept to show that the reset puts another object in its place.
  const std::string before = eval("random");
  engine->resetLuaState();
  EXPECT_EQ(eval("leftover"), "nil");
  EXPECT_EQ(eval("random.seed"), "0");
  EXPECT_NE(eval("random"), before);
  EXPECT_EQ(eval("type(engine)"), "table");
  EXPECT_EQ(eval("math.cos(180)"), "-1.0");
}

TEST_F(HeadlessEngineTest, headlessEngineHasCoreServicesOnly) {
  EXPECT_TRUE(engine->isHeadless());
  EXPECT_NE(engine->getHttpClient(), nullptr);
  EXPECT_EQ(engine->getDynamicWorld(), nullptr);
  EXPECT_EQ(engine->getCamera(), nullptr);
  EXPECT_EQ(engine->getBulletWorld(), nullptr);
}

TEST_F(HeadlessEngineTest, deferredActionsRunAtTheEndOfTheNextFrame) {
  std::vector<std::string> ran;
  Ogre::FrameEvent frame{};
  engine->deferAction([&] { ran.push_back("a"); });
  engine->deferAction([&] {
    ran.push_back("b");
    engine->deferAction([&] { ran.push_back("from b"); });
  });
  // An exception from one action is logged and must not stop the actions queued after it.
  engine->deferAction([] { throw std::runtime_error("broken"); });
  engine->deferAction([&] { ran.push_back("after broken"); });

  engine->frameEnded(frame);
  EXPECT_TRUE(ran.empty()) << "one whole frame is drawn first";
  engine->frameEnded(frame);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "after broken"}));
  EXPECT_TRUE(ogre.log().contains("Error in deferred action: broken"));
  engine->frameEnded(frame);
  EXPECT_EQ(ran.back(), "from b") << "deferred from a deferred action: one frame end later";
  EXPECT_EQ(ran.size(), 4u);
}

TEST_F(HeadlessEngineTest, onCloseLeavesAnEmptyLuaState) {
  engine->onClose();
  EXPECT_TRUE(Zorvane3DEngine::isShuttingDown());
  // `eval` is of no use here, because it needs `tostring`, which closing has removed.
  auto result = LuaState::run(engine->getLua(), "return engine == nil, tostring == nil");
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.values.at(0).as<bool>()) << "no engine global";
  EXPECT_TRUE(result.values.at(1).as<bool>()) << "no library either";
}

TEST_F(HeadlessEngineTest, unprojectWithoutAWindowGivesTheOrigin) {
  EXPECT_EQ(eval("(function() local p = math.unproject(10, 20, 30) return p.x == 0 and p.y == 0 and p.z == 0 end)()"),
            "true");
}

TEST_F(HeadlessEngineTest, zAxisFlipNegatesAnglesWhileOn) {
  EXPECT_FLOAT_EQ(ZrvEulerHelper::adjustForZFlip(30.0f), -30.0f);
  // The flag is written directly, and the helper follows it on the next call: 30 stays 30 instead
  // of becoming -30.
  engine->enableZAxisFlip = false;
  EXPECT_FLOAT_EQ(ZrvEulerHelper::adjustForZFlip(30.0f), 30.0f);
}
