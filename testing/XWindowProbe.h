#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace Zorvane3D::Testing {

// A client of the test's X server (DISPLAY): top-level windows by title and
// process, their pixels, and the window manager's close request. Xlib stays
// out of this header, whose macros break other headers.
class XWindowProbe {
 public:
  using WindowId = unsigned long;

  XWindowProbe();
  ~XWindowProbe();
  XWindowProbe(const XWindowProbe&) = delete;
  XWindowProbe& operator=(const XWindowProbe&) = delete;

  bool open() const { return display != nullptr; }

  struct Found {
    WindowId window = 0;
    pid_t pid = -1;  // its _NET_WM_PID, -1 when it has none
  };
  // The top-level windows titled `title`.
  std::vector<Found> windowsTitled(const std::string& title);
  // Those of them whose _NET_WM_PID is `pid`.
  std::vector<WindowId> windowsOf(pid_t pid, const std::string& title);
  // A viewable window of that title and process, within `limit` (scaled for
  // sanitised builds).
  std::optional<WindowId> waitForWindow(pid_t pid, const std::string& title, std::chrono::milliseconds limit);
  // Whether the window is mapped and shown (false once it is gone).
  bool viewable(WindowId window);
  bool size(WindowId window, int& width, int& height);
  // Where the window's top-left corner is on the screen, and the screen's size.
  bool place(WindowId window, int& x, int& y);
  bool screenSize(int& width, int& height);
  // Red, green and blue of one pixel, 0-255.
  std::optional<std::array<int, 3>> pixel(WindowId window, int x, int y);
  // The pixels of one row from `x`, `width` of them, read at once (the row
  // lies inside the window, as for `pixel`).
  std::vector<std::array<int, 3>> row(WindowId window, int x, int y, int width);
  // WM_DELETE_WINDOW, as a window manager sends it for the close button.
  void requestClose(WindowId window);
  // Sends the window's program a _NET_WM_PING, as a window manager does,
  // and whether its answer came within `limit` (scaled for sanitised
  // builds). GTK reads no event past those it has not yet handled, so its
  // answer says it has handled everything sent to it before, keys included.
  bool answersPing(WindowId window, std::chrono::milliseconds limit);

 private:
  pid_t windowPid(WindowId window);
  std::string windowTitle(WindowId window);

  _XDisplay* display;
};

}  // namespace Zorvane3D::Testing
