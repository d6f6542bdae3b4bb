/*
 * Checks how settings are stored, converted and passed on, from C++ and from Lua. Most tests use a
 * local object so that no value leaks into the next; the full-screen test has to go through the
 * process's own manager, because that is the one the setter calls.
 */
#include "engine/app/ZrvSetup.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

TEST(Setup, backgroundColourTextsReadBackAsHex) {
  // Digits alone are read as decimal, so 65280 becomes 0x00FF00, but a leading space turns " 255"
  // into hex 255. Eight hex digits lose their top byte, as 7F00FF00 shows. Reading stops at the
  // first character that is no hex digit, so "#12zz" is 0x12, and 4294967296, one more than 32
  // bits hold, gives white.
  const std::pair<const char*, const char*> cases[] = {
      {"#FF0000", "0xFF0000"},   {"16711680", "0xFF0000"}, {"0x00ff00", "0x00FF00"}, {"0X0000FF", "0x0000FF"},
      {"00FF00", "0x00FF00"},    {"ff8800", "0xFF8800"},   {"65280", "0x00FF00"},    {"red", "0xFFFFFF"},
      {"", "0xFFFFFF"},          {"#", "0xFFFFFF"},        {"FF000000", "0x000000"},  {"7F00FF00", "0x00FF00"},
      {"0xFF00FF00", "0x00FF00"}, {"4294967296", "0xFFFFFF"},
      {" #12", "0xFFFFFF"},      {"#12zz", "0x000012"},     {" 255", "0x000255"},
  };
  for (const auto& [text, expected] : cases) {
    ZrvSetup setup;
    setup.setBackgroundColor(text);
    EXPECT_EQ(setup.getBackgroundColor(), expected) << '"' << text << '"';
  }
}

TEST(Setup, defaultsAreADarkBlueBackgroundAtSixtyFrames) {
  ZrvSetup setup;
  // The default blue of 0.2 is 51 of 255, which is 33 in hex.
  EXPECT_EQ(setup.getBackgroundColor(), "0x000033");
  EXPECT_EQ(setup.getXmlId(), -1);
  EXPECT_EQ(setup.getFrameRate(), 60);
  EXPECT_EQ(setup.getEnableVSync(), 1);
  EXPECT_EQ(setup.getForceFullScreen(), 0);
  EXPECT_EQ(setup.getEnableLightsOnMobile(), 1);
}

TEST(Setup, frameRateIsClampedToThirtyToSixty) {
  const std::pair<int, int> cases[] = {{144, 60}, {10, 30}, {45, 45}, {-5, 30}};
  for (const auto& [written, stored] : cases) {
    ZrvSetup setup;
    setup.setFrameRate(written);
    EXPECT_EQ(setup.getFrameRate(), stored) << written;
  }
}

TEST(Setup, luaReadsAndWritesEveryProperty) {
  LuaState lua;
  LuaState::openLibraries(lua.get(), {LuaLibrary::Base});
  ZrvSetup::initLua(lua.get());
  ZrvSetup setup;
  // Lua gets a pointer to the local object, so the script's writes can be read directly from C++.
  // The type must have been registered before.
  LuaTable::globals(lua.get()).set("setup", &setup);
  auto result = LuaState::run(lua.get(), R"lua(
    setup.xmlId = 12
    setup.backgroundColor = "#FF0000"
    setup.frameRate = 144
    setup.hideBar = 1
    setup.muteSound = 1
    return setup.xmlId, setup.backgroundColor, setup.frameRate, setup.hideBar, setup.keepAspectRatio
  )lua");
  // Stops the test here on a script error, since the values below would not be there to index.
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.values[0].as<int>(), 12);
  EXPECT_EQ(result.values[1].as<std::string>(), "0xFF0000");
  EXPECT_EQ(result.values[2].as<int>(), 60);
  EXPECT_EQ(result.values[3].as<int>(), 1);
  // keepAspectRatio is not written by the script, so this is its default.
  EXPECT_EQ(result.values[4].as<int>(), 1);
  EXPECT_EQ(setup.getMuteSound(), 1);
  EXPECT_FALSE(LuaState::run(lua.get(), "setup.frameRate = 30.5")) << "integers only";
  EXPECT_FALSE(LuaState::run(lua.get(), "setup.backgroundColor = 255")) << "a colour is text";
}

// Without a window the full-screen manager's request is what the set-up
// drives; the window itself is read back in the GL tests.
TEST(Setup, forcingFullScreenAsksForItOnlyOutsideEditMode) {
  ZrvFullscreenManager* fullscreen = ZrvFullscreenManager::getInstance();
  TempDir home;
  // Both variables point into the temporary folder before the engine is built, so what it looks up
  // through them is not the user's real home.
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  Zorvane3DEngine engine("ZrvAppShellTests");
  const std::pair<PlayStatus, bool> cases[] = {{Stopped, false}, {Playing, true}, {Paused, true}, {Starting, true}};
  for (const auto& [status, requested] : cases) {
    engine.setPlayStatus(status);
    ZrvSetup setup;
    setup.setForceFullScreen(1);
    EXPECT_EQ(setup.getForceFullScreen(), 1) << status;
    EXPECT_EQ(fullscreen->isRequested(), requested) << status;
    // Withdraws the request, so that the next status starts without one and the shared manager is
    // left as it was found.
    setup.setForceFullScreen(0);
    EXPECT_FALSE(fullscreen->isRequested()) << status;
  }
  EXPECT_EQ(ZrvSetup::getInstance(), ZrvSetup::getInstance());
}
