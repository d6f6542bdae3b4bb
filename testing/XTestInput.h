#pragma once

#include <initializer_list>
#include <string>

struct _XDisplay;
struct SDL_Window;

namespace Zorvane3D::Testing {

// Real X input on the test's X server (DISPLAY) through the XTest
// extension, as a user's mouse and keyboard, fast tools (xdotool) and
// touchpads make it: the pointer moved, buttons and keys pressed and
// released. Every call is sent and synced before it returns, so a press and
// its release sent by one call (click, tap, type, chord) reach the program
// together, with no frame between them, unless the test renders between
// calls. Points are in the pixels of the window given to `target`. Xlib
// stays out of this header.
class XTestInput {
 public:
  using WindowId = unsigned long;

  XTestInput();
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // Whether the display is open and has the XTest extension.
  bool open() const { return display != nullptr && hasXTest; }
  // The window that points refer to; it also gets the keyboard focus.
  void target(WindowId window);
  // The same for the X window of a program's SDL window; false when SDL
  // cannot tell it.
  bool target(SDL_Window* window);

  // Takes the keyboard focus from every window, as when the user turns to
  // another program.
  void blur();
  // Whether the target window holds the keyboard focus.
  bool targetFocused();

  void moveTo(int x, int y);
  void press(int button = 1);
  void release(int button = 1);
  // A press and its release in one burst.
  void click(int button = 1);
  // Moves there and clicks, all in one burst.
  void clickAt(int x, int y, int button = 1);

  // Keys by X keysym name ("a", "BackSpace", "Control_L", "Return").
  void keyDown(const std::string& keysym);
  void keyUp(const std::string& keysym);
  // A key pressed and released in one burst.
  void tap(const std::string& keysym);
  // The keys pressed in order and released in reverse, in one burst.
  void chord(std::initializer_list<const char*> keysyms);
  // Each character of `text` (ASCII) tapped, with Shift where it needs it,
  // all in one burst.
  void type(const std::string& text);

 private:
  void key(unsigned long keysym, bool down);
  // A motion to a point of the target window, not yet synced.
  void fakeMotion(int x, int y);
  void sync();

  _XDisplay* display;
  bool hasXTest = false;
  WindowId window = 0;
};

}  // namespace Zorvane3D::Testing
