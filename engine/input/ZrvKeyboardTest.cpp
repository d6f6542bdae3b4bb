/*
 * Checks the keyboard's state from both ends: codes go in through setKeyDown, and names, modifier
 * flags and the Lua global read them back. The fixture builds a new Lua state and keyboard for
 * each test, so no key stays down from one test to the next.
 */
#include "engine/input/ZrvKeyboard.h"

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

// SDL sets bit 30 on the code of a key that has no character: 0x40000000 plus scancode 0xE0 here,
// plus 0x50 for Left.
constexpr int kSdlLeftCtrl = 0x400000E0;
constexpr int kSdlLeft = 0x40000050;

class KeyboardTest : public ::testing::Test {
 protected:
  // Declared before the keyboard, whose constructor takes this state; members are built in order
  // and destroyed in reverse.
  LuaState lua;
  ZrvKeyboard keyboard{lua.get()};
};

}  // namespace

TEST_F(KeyboardTest, namesAreCaseSensitiveAndUnknownNamesHaveCodeZero) {
  const std::pair<const char*, int> cases[] = {
      {"Space", 32}, {"space", 0},   {"A", 65},        {"a", 97},          {"0", 48},      {"Left", kSdlLeft},
      {"Ctrl", 192}, {"`", 192},     {"Alt", 768},     {"MacCtrl", kSdlLeftCtrl}, {"Shift", 0x400000E1},
      {"\\", 220},   {"Insert", 45}, {"ScrLk", 145},   {"", 0},            {"F1", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(keyboard.getKeyCode(name), code) << name;
}

TEST_F(KeyboardTest, aLetterIsDownUnderBothCasesWhileItsKeyIsDown) {
  // 97 is the code of "a" while "A" has 65, so "A" reads as down only through the match with the
  // other case.
  keyboard.setKeyDown(97, true);
  EXPECT_TRUE(keyboard.isKeyDown("A"));
  EXPECT_TRUE(keyboard.isKeyDown("a"));
  EXPECT_FALSE(keyboard.isKeyDown("B"));
  keyboard.setKeyDown(97, false);
  EXPECT_FALSE(keyboard.isKeyDown("A"));
  keyboard.setKeyDown(kSdlLeft, true);
  EXPECT_TRUE(keyboard.isKeyDown("Left"));
}

TEST_F(KeyboardTest, modifierFlagsFollowTheirCodes) {
  struct Case {
    int code;
    bool ctrl;
    bool alt;
    bool shift;
    std::vector<std::string> namesDown;
  } cases[] = {
      {192, true, false, false, {"Ctrl", "`"}},
      {kSdlLeftCtrl, true, false, false, {"MacCtrl"}},
      {768, false, true, false, {"Alt"}},
      {0x400000E2, false, true, false, {"Opt"}},
      {0x400000E1, false, false, true, {"Shift"}},
      {3, false, false, true, {}},
      {0x400000E4, false, false, false, {}},  // right Ctrl touches no flag
  };
  for (const Case& c : cases) {
    // Without this, the flags and codes of the case before would still be set and spoil the checks
    // for false.
    keyboard.clearKeys();
    keyboard.setKeyDown(c.code, true);
    EXPECT_EQ(keyboard.isCtrlKeyDown(), c.ctrl) << c.code;
    EXPECT_EQ(keyboard.isAltKeyDown(), c.alt) << c.code;
    EXPECT_EQ(keyboard.isShiftKeyDown(), c.shift) << c.code;
    for (const std::string& name : c.namesDown) EXPECT_TRUE(keyboard.isKeyDown(name)) << c.code << " " << name;
  }
  keyboard.clearKeys();
  keyboard.setKeyDown(kSdlLeftCtrl, true);
  EXPECT_FALSE(keyboard.isKeyDown("Ctrl")) << "a physical left Ctrl is \"MacCtrl\"";
}

TEST_F(KeyboardTest, oddNamesAreNeverDown) {
  // Unknown names map to code 0, so with code 0 marked down they would all read as held if the
  // lookup did not refuse them.
  keyboard.setKeyDown(0, true);
  for (const char* name : {"", "Ab", "nothing", "F1"}) EXPECT_FALSE(keyboard.isKeyDown(name)) << name;
}

TEST_F(KeyboardTest, clearKeysReleasesEverything) {
  // 192, 768 and 0x400000E1 raise the three modifier flags, so the later checks show that clearing
  // resets flags as well as codes.
  for (int code : {65, 192, 768, 0x400000E1, 32}) keyboard.setKeyDown(code, true);
  keyboard.clearKeys();
  for (const std::string& name : ZrvKeyboard::getAvailableKeyNames()) EXPECT_FALSE(keyboard.isKeyDown(name)) << name;
  EXPECT_FALSE(keyboard.isCtrlKeyDown());
  EXPECT_FALSE(keyboard.isAltKeyDown());
  EXPECT_FALSE(keyboard.isShiftKeyDown());
}

TEST_F(KeyboardTest, thePickerOffersSixtyFiveNamesTheTableKnows) {
  const auto& names = ZrvKeyboard::getAvailableKeyNames();
  ASSERT_EQ(names.size(), 65u);
  EXPECT_EQ(names.front(), "Left");
  EXPECT_EQ(names.back(), "'");
  for (const std::string& name : names) EXPECT_NE(keyboard.getKeyCode(name), 0) << name;
}

TEST_F(KeyboardTest, luaAsksIsKeyDownByName) {
  keyboard.setKeyDown(32, true);
  auto result = LuaState::run(lua.get(), "return isKeyDown('Space'), isKeyDown('Esc')");
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.values.at(0).as<bool>());
  EXPECT_FALSE(result.values.at(1).as<bool>());
  EXPECT_FALSE(LuaState::run(lua.get(), "return isKeyDown(5)")) << "a name must be a string";

  // Space was pressed before this state existed; it still reads as down because the key state
  // lives in the keyboard, not in Lua.
  LuaState fresh;
  keyboard.initLua(fresh.get());
  auto again = LuaState::run(fresh.get(), "return isKeyDown('Space')");
  ASSERT_TRUE(again) << again.error;
  EXPECT_TRUE(again.values.at(0).as<bool>());
}
