// The X server a test is given, settled before the test starts: what the
// test before it on the same server left held or where it left the pointer
// does not reach it.
#include "testing/SettledDisplay.h"

#include "testing/XTestInput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace Zorvane3D::Testing;

namespace {

// What the server holds now: keys down, buttons down and where the pointer is.
struct ServerState {
  int keysDown = 0;
  unsigned buttons = 0;
  int x = -1;
  int y = -1;
};

ServerState stateOf(Display* display) {
  ServerState state;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  for (int code = 8; code < 256; ++code) state.keysDown += (keys[code / 8] >> (code % 8)) & 1;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &state.x, &state.y, &x, &y, &mask);
  state.buttons = mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
  return state;
}

}  // namespace

TEST(SettledDisplay, aKeyAButtonAndThePointerLeftByAnEarlierTestAreLetGo) {
  XTestInput earlier;
  ASSERT_TRUE(earlier.open()) << "no XTest on the display";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  earlier.moveTo(500, 400);
  earlier.keyDown("Shift_L");
  earlier.press(1);
  const ServerState left = stateOf(display);
  ASSERT_EQ(left.keysDown, 1);
  ASSERT_EQ(left.buttons, static_cast<unsigned>(Button1Mask));

  settleDisplay();
  const ServerState settled = stateOf(display);
  EXPECT_EQ(settled.keysDown, 0);
  EXPECT_EQ(settled.buttons, 0u);
  EXPECT_EQ(settled.x, 0) << "the pointer rests in the screen's corner";
  EXPECT_EQ(settled.y, 0);
  XCloseDisplay(display);
}
