/*
 * Sends mouse and keyboard input to an X server over a connection of its own, as XTest events. The
 * methods that send input check open(), queue their events through fakeMotion, key or direct XTest
 * calls, and end with one sync. So key and fakeMotion do neither the check nor the sync themselves
 * and rely on their caller for both. The window stored by target is the origin of later points;
 * until one is set, points count from the root window's corner.
 */
#include "testing/XTestInput.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <iterator>

namespace Zorvane3D::Testing {

// Without a display or the extension, open() stays false and the input methods return without
// sending anything.
XTestInput::XTestInput() : display(XOpenDisplay(nullptr)) {
  if (!display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  hasXTest = XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

XTestInput::~XTestInput() {
  if (display) XCloseDisplay(display);
}

void XTestInput::target(WindowId targetWindow) {
  window = targetWindow;
  if (!open() || !window) return;
  XRaiseWindow(display, window);
  // The window must be viewable by now: X answers a focus request for an unmapped one with
  // BadMatch, and Xlib's default error handler ends the process.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  sync();
}

bool XTestInput::target(SDL_Window* sdlWindow) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the struct the caller was built with, so it is
  // set before the query.
  SDL_VERSION(&info.version);
  if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  target(info.info.x11.window);
  return true;
}

void XTestInput::blur() {
  if (!open()) return;
  // With the focus on None, the server discards key events until a focus window is set again.
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  sync();
}

bool XTestInput::targetFocused() {
  if (!open() || !window) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // Only the target itself counts; focus on one of its child windows gives false.
  return focus == window;
}

void XTestInput::sync() { XSync(display, False); }

void XTestInput::fakeMotion(int x, int y) {
  int rootX = x;
  int rootY = y;
  if (window) {
    Window child = 0;
    // XTest moves the pointer in root coordinates. For a window whose corner is at 100,200, the
    // point 5,5 becomes 105,205.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  }
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
}

void XTestInput::moveTo(int x, int y) {
  if (!open()) return;
  fakeMotion(x, y);
  sync();
}

void XTestInput::press(int button) {
  if (!open()) return;
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  sync();
}

void XTestInput::release(int button) {
  if (!open()) return;
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  sync();
}

void XTestInput::click(int button) {
  if (!open()) return;
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  sync();
}

void XTestInput::clickAt(int x, int y, int button) {
  if (!open()) return;
  fakeMotion(x, y);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
  sync();
}

void XTestInput::key(unsigned long keysym, bool down) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  // Code 0 means that no key carries the keysym, and an unknown key name ends here too; nothing is
  // sent for it.
  if (code != 0) XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

void XTestInput::keyDown(const std::string& keysym) {
  if (!open()) return;
  key(XStringToKeysym(keysym.c_str()), true);
  sync();
}

void XTestInput::keyUp(const std::string& keysym) {
  if (!open()) return;
  key(XStringToKeysym(keysym.c_str()), false);
  sync();
}

void XTestInput::tap(const std::string& keysym) { chord({keysym.c_str()}); }

void XTestInput::chord(std::initializer_list<const char*> keysyms) {
  if (!open()) return;
  for (const char* name : keysyms) key(XStringToKeysym(name), true);
  // Modifiers go down first and come up last: Control_L and a give Control down, a down, a up,
  // Control up.
  for (auto name = std::rbegin(keysyms); name != std::rend(keysyms); ++name) key(XStringToKeysym(*name), false);
  sync();
}

void XTestInput::type(const std::string& text) {
  if (!open()) return;
  for (const char c : text) {
    // Latin-1 keysyms equal the character; Shift makes upper case and the
    // shifted symbols the keyboard map puts on a key's second level.
    const auto keysym = static_cast<unsigned long>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) continue;
    // Level 0 is what the key gives without Shift. For 'A' the key's level 0 is 'a', which
    // differs, so Shift is held; for 'a' it matches and the key goes alone.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    if (shifted) key(XK_Shift_L, true);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) key(XK_Shift_L, false);
  }
  sync();
}

}  // namespace Zorvane3D::Testing
