#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace Zorvane3D::Testing {

// Notes every file opened in one folder (not its sub-folders) from its
// creation on, by anyone: a test's proof that a file was never opened, not
// only that its bytes did not show. The folder itself is ".": a program
// that lists it opens it, and closes it once it has read the list.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& folder);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // The names of the files opened so far.
  std::set<std::string> opened();
  // The names of those closed again without a write.
  std::set<std::string> closedAfterReading();

 private:
  void readEvents();

  int fd = -1;
  std::set<std::string> names;
  std::set<std::string> readNames;
};

}  // namespace Zorvane3D::Testing
