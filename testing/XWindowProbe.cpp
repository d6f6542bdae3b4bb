/*
 * Examines other programs' windows through an X connection of its own and sends them client
 * messages. Searches list the root window's children and filter them by title, then by process;
 * waitForWindow repeats the search until a match is viewable. Requests on a foreign window run
 * under a ForeignWindowErrors guard, so a window that has gone gives false or an empty result.
 * windowTitle and windowPid set no guard and rely on the one in windowsTitled. The methods that
 * take a window need a connected display, which open() tells.
 */
#include "testing/XWindowProbe.h"

#include "testing/FramesUntil.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace Zorvane3D::Testing {

namespace {

// While it lives, an X error of the probe's requests is a failed request
// and nothing more: the windows it looks at are other programs', which may
// go at any moment (a player replaced by a fresh one), and Xlib's own
// handler ends the whole test process on the first BadWindow.
class ForeignWindowErrors {
 public:
  explicit ForeignWindowErrors(Display* display) : display(display) {
    // Errors of requests sent earlier arrive here and still reach the previous handler, instead of
    // being swallowed by the new one.
    XSync(display, False);
    // Xlib keeps one handler for the whole process, so errors on other connections are ignored too
    // while a guard lives, and guards must end in the reverse order of their making.
    previous = XSetErrorHandler(&ignore);
  }
  ~ForeignWindowErrors() {
    // The errors of the requests made meanwhile come in before the handler goes.
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  ForeignWindowErrors(const ForeignWindowErrors&) = delete;
  ForeignWindowErrors& operator=(const ForeignWindowErrors&) = delete;

 private:
  // Xlib ignores the returned value. A request that waits for a reply then returns its failure
  // value, while one without a reply, such as XSendEvent, fails unnoticed.
  static int ignore(Display*, XErrorEvent*) { return 0; }

  Display* display;
  XErrorHandler previous = nullptr;
};

}  // namespace

XWindowProbe::XWindowProbe() : display(XOpenDisplay(nullptr)) {}

XWindowProbe::~XWindowProbe() {
  if (display) XCloseDisplay(display);
}

std::vector<XWindowProbe::Found> XWindowProbe::windowsTitled(const std::string& title) {
  std::vector<Found> found;
  const ForeignWindowErrors tolerated(display);
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // This lists direct children of the root only, so a window that a window manager has put inside
  // a frame is not among them.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    // A window destroyed since the listing yields an empty title, so it drops out of a search for
    // any non-empty one.
    if (windowTitle(children[i]) == title) found.push_back({children[i], windowPid(children[i])});
  }
  if (children) XFree(children);
  return found;
}

std::vector<XWindowProbe::WindowId> XWindowProbe::windowsOf(pid_t pid, const std::string& title) {
  std::vector<WindowId> windows;
  for (const Found& entry : windowsTitled(title)) {
    if (entry.pid == pid) windows.push_back(entry.window);
  }
  return windows;
}

std::optional<XWindowProbe::WindowId> XWindowProbe::waitForWindow(pid_t pid, const std::string& title,
                                                                 std::chrono::milliseconds limit) {
  // With a scaled limit of 250 ms the looks come at about 0, 100 and 200 ms, and the empty result
  // at about 300. A limit of zero gives no look at all.
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  while (std::chrono::steady_clock::now() < end) {
    for (WindowId window : windowsOf(pid, title)) {
      if (viewable(window)) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

bool XWindowProbe::viewable(WindowId window) {
  const ForeignWindowErrors tolerated(display);
  XWindowAttributes attributes{};
  // IsViewable also needs every ancestor to be mapped; a mapped window inside an unmapped one does
  // not count.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool XWindowProbe::size(WindowId window, int& width, int& height) {
  const ForeignWindowErrors tolerated(display);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool XWindowProbe::place(WindowId window, int& x, int& y) {
  const ForeignWindowErrors tolerated(display);
  ::Window child = 0;
  // Translates the window's own origin, which lies inside its border, to root coordinates.
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool XWindowProbe::screenSize(int& width, int& height) {
  if (!display) return false;
  width = DisplayWidth(display, DefaultScreen(display));
  height = DisplayHeight(display, DefaultScreen(display));
  return true;
}

std::optional<std::array<int, 3>> XWindowProbe::pixel(WindowId window, int x, int y) {
  const std::vector<std::array<int, 3>> pixels = row(window, x, y, 1);
  if (pixels.empty()) return std::nullopt;
  return pixels.front();
}

std::vector<std::array<int, 3>> XWindowProbe::row(WindowId window, int x, int y, int width) {
  std::vector<std::array<int, 3>> pixels;
  if (width <= 0) return pixels;
  const ForeignWindowErrors tolerated(display);
  // X refuses the request when the window is not viewable or the row leaves it or the screen; the
  // image is then null and the result empty.
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    const unsigned long value = XGetPixel(image, i, 0);
    // Relies on pixels laid out as 0xRRGGBB, the usual form of 24-bit TrueColor: 0x336699 gives
    // 51, 102, 153.
    pixels.push_back({static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>(value & 0xFF)});
  }
  XDestroyImage(image);
  return pixels;
}

void XWindowProbe::requestClose(WindowId window) {
  const ForeignWindowErrors tolerated(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window. That program decides whether to close, and nothing here reports it.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

bool XWindowProbe::answersPing(WindowId window, std::chrono::milliseconds limit) {
  // The answer goes to the root window, for the window manager's ears.
  const Window root = DefaultRootWindow(display);
  // Selected before the ping goes out, so that a quick answer is not missed.
  // SubstructureRedirectMask would conflict with a window manager, since only one client may hold
  // it.
  XSelectInput(display, root, SubstructureNotifyMask);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  static long stamp = 0;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  // The program echoes this number. As it grows with each call, a late answer to ping 1 is not
  // taken for the answer to ping 2.
  event.xclient.data.l[1] = ++stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  {
    const ForeignWindowErrors tolerated(display);
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  bool answered = false;
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  while (!answered && std::chrono::steady_clock::now() < end) {
    // XNextEvent blocks on an empty queue, so XPending is asked first to keep the wait within the
    // limit.
    while (!answered && XPending(display) > 0) {
      XEvent got{};
      XNextEvent(display, &got);
      // The selection also brings events about other top-level windows coming and going, so the
      // type is tested before the message data is read.
      answered = got.type == ClientMessage && got.xclient.data.l[0] == static_cast<long>(ping) &&
                 got.xclient.data.l[1] == stamp && got.xclient.data.l[2] == static_cast<long>(window);
    }
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XSelectInput(display, root, NoEventMask);
  // Once the selection is off, this waits for the server and discards what is still queued on the
  // connection, leaving no stale events for the next ping.
  XSync(display, True);
  return answered;
}

pid_t XWindowProbe::windowPid(WindowId window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  // A missing property also returns Success, but with no items, hence the further checks. Xlib
  // hands format 32 data over as an array of longs, even where a long has 64 bits, so it is read
  // as unsigned long.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &items, &after, &data) == Success &&
      data && items == 1 && format == 32) {
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

std::string XWindowProbe::windowTitle(WindowId window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

}  // namespace Zorvane3D::Testing
