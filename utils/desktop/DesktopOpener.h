#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace Zorvane3D {

// One hand-over of a URL (a web page, a "file://" folder) to the desktop's
// opener, xdg-open from the search path, started with an argv array in a
// session of its own (what it opens outlives the editor). Its exit status
// is what tells whether the desktop could open the URL ("no method
// available" exits non-zero), and it can take long (a browser that stays in
// front of it): it is waited for on a thread of its own, never by the
// caller. Start and read the outcome on any thread.
class DesktopOpening {
 public:
  enum class Outcome { Pending, Opened, Failed };

  // Starts the opener for `url`; Failed at once for an empty URL or when
  // xdg-open is not on the search path or cannot be started.
  static std::shared_ptr<DesktopOpening> start(const std::string& url);

  Outcome outcome() const { return state.load(); }
  // What became of it, for a log line: "xdg-open exited with status 3".
  std::string description() const;

 private:
  std::atomic<Outcome> state{Outcome::Pending};
  // The opener's exit status, 128 + the signal of one ended by a signal;
  // -1 when it never ran.
  std::atomic<int> status{-1};
};

}  // namespace Zorvane3D
