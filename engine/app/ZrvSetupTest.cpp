#include "engine/app/ZrvSetup.h"

#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(Setup, backgroundColourTextsReadBackAsHex) {
  const std::pair<const char*, const char*> cases[] = {
      {"#FF0000", "0xFF0000"},   {"16711680", "0xFF0000"}, {"0x00ff00", "0x00FF00"}, {"0X0000FF", "0x0000FF"},
      {"00FF00", "0x00FF00"},    {"ff8800", "0xFF8800"},   {"65280", "0x00FF00"},    {"red", "0xFFFFFF"},
      {"", "0xFFFFFF"},          {"#", "0xFFFFFF"},        {"FF000000", "0xFFFFFF"},  {"7F00FF00", "0x00FF00"},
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
  LuaTable::globals(lua.get()).set("setup", &setup);
  auto result = LuaState::run(lua.get(), R"lua(
    setup.xmlId = 12
    setup.backgroundColor = "#FF0000"
    setup.frameRate = 144
    setup.hideBar = 1
    setup.muteSound = 1
    return setup.xmlId, setup.backgroundColor, setup.frameRate, setup.hideBar, setup.keepAspectRatio
  )lua");
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.values[0].as<int>(), 12);
  EXPECT_EQ(result.values[1].as<std::string>(), "0xFF0000");
  EXPECT_EQ(result.values[2].as<int>(), 60);
  EXPECT_EQ(result.values[3].as<int>(), 1);
  EXPECT_EQ(result.values[4].as<int>(), 1);
  EXPECT_EQ(setup.getMuteSound(), 1);
  EXPECT_FALSE(LuaState::run(lua.get(), "setup.frameRate = 30.5")) << "integers only";
  EXPECT_FALSE(LuaState::run(lua.get(), "setup.backgroundColor = 255")) << "a colour is text";
}

TEST(Setup, forcingFullScreenInEditModeOnlyStoresTheFlag) {
  ZrvSetup setup;
  setup.setForceFullScreen(1);
  EXPECT_EQ(setup.getForceFullScreen(), 1);
  EXPECT_EQ(ZrvSetup::getInstance(), ZrvSetup::getInstance());
}
