#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace Zorvane3D::Testing {

// An X display that lets its first connection through to a real server and
// refuses every later one (accepted and closed at once, so the client's
// set-up fails as against a server that went away): a program's first check
// of the display passes and its next connection fails, every time. It
// listens at "/tmp/.X11-unix/X<n>" on a display number it takes with the
// number's lock file, as X servers do, so no server starts on it meanwhile.
class OneConnectionDisplay {
 public:
  // `realDisplay` (":N") serves the first connection.
  explicit OneConnectionDisplay(const std::string& realDisplay);
  // Closes every connection and gives the number back.
  ~OneConnectionDisplay();
  OneConnectionDisplay(const OneConnectionDisplay&) = delete;
  OneConnectionDisplay& operator=(const OneConnectionDisplay&) = delete;

  bool ready() const { return !name.empty(); }
  // ":<n>", for DISPLAY of what the test starts.
  const std::string& display() const { return name; }
  // The connections refused so far.
  int refused() const { return refusedCount.load(); }

 private:
  void serve(const std::string& realSocket);

  std::string name;
  std::string socketPath;
  std::string lockPath;
  int listener = -1;
  // Written to end the thread.
  int stopPipe[2] = {-1, -1};
  std::atomic<int> refusedCount{0};
  std::thread thread;
};

}  // namespace Zorvane3D::Testing
