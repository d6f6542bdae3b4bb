/*
 * Asks the server what is held and sends a release for just that, then moves the pointer and
 * resets the focus over a short-lived connection. Without a display it does nothing.
 */
#include "testing/SettledDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Zorvane3D::Testing {

void settleDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display, &event, &error, &major, &minor)) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code) {
      // Keycodes start at 8, one bit each: code 50 is bit 2 of byte 6.
      if (keys[code / 8] & (1 << (code % 8))) XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned held = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &held);
    for (unsigned button = 1; button <= 5; ++button) {
      if (held & (Button1Mask << (button - 1))) XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XTestFakeMotionEvent(display, -1, 0, 0, CurrentTime);
  }
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  // Waits until the server has handled the requests, so the caller meets the settled state.
  XSync(display, False);
  XCloseDisplay(display);
}

}  // namespace Zorvane3D::Testing
