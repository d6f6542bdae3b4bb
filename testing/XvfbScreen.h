#pragma once

#include "testing/SpawnedProgram.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// An X server of its own, for a test that needs a screen of another size
// than the suite's: Xvfb on a display number nothing uses, stopped with the
// object. Its display name (":N") goes into DISPLAY of what the test starts.
class XvfbScreen {
 public:
  XvfbScreen(int width, int height, const std::filesystem::path& logFolder);
  // Asked to end, so that it removes its socket and lock file.
  ~XvfbScreen();
  XvfbScreen(const XvfbScreen&) = delete;
  XvfbScreen& operator=(const XvfbScreen&) = delete;
  bool ready() const { return !name.empty(); }
  const std::string& display() const { return name; }

 private:
  std::unique_ptr<SpawnedProgram> server;
  std::string name;
};

}  // namespace Zorvane3D::Testing
