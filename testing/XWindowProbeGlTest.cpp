// Looking at another program's windows, which may go at any moment: a look
// at a window that is gone fails, and the test goes on.
#include "testing/XWindowProbe.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <thread>

using namespace Zorvane3D::Testing;

namespace {

// A mapped top-level window titled `title` on a connection of its own.
Window openWindow(Display* display, const char* title) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 40, 30, 0, 0, 0);
  XStoreName(display, window, title);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace

TEST(XWindowProbe, aWindowGoneBeforeItIsLookedAtIsAFailedLookUp) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr) << "no X display";
  const Window gone = openWindow(other, "gone");
  XDestroyWindow(other, gone);
  XSync(other, False);

  XWindowProbe probe;
  int width = 0, height = 0, x = 0, y = 0;
  EXPECT_FALSE(probe.size(gone, width, height));
  EXPECT_FALSE(probe.place(gone, x, y));
  EXPECT_TRUE(probe.row(gone, 0, 0, 4).empty());
  probe.requestClose(gone);
  EXPECT_TRUE(probe.windowsTitled("gone").empty());
  XCloseDisplay(other);
}

TEST(XWindowProbe, windowsThatComeAndGoWhileTheProbeListsThemDoNotEndTheTest) {
  std::atomic<bool> done = false;
  std::thread churn([&done] {
    Display* other = XOpenDisplay(nullptr);
    if (!other) return;
    for (int i = 0; i < 400 && !done; ++i) {
      const Window window = openWindow(other, "churn");
      XDestroyWindow(other, window);
      XSync(other, False);
    }
    XCloseDisplay(other);
  });
  XWindowProbe probe;
  for (int i = 0; i < 400; ++i) {
    for (const XWindowProbe::Found& found : probe.windowsTitled("churn")) {
      int width = 0, height = 0;
      probe.size(found.window, width, height);
    }
  }
  done = true;
  churn.join();
  SUCCEED() << "the probe outlived every window it met";
}
