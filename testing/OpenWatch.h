#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace Zorvane3D::Testing {

// Notes every file opened in one folder (not its sub-folders) from its
// creation on, by anyone: a test's proof that a file was never opened, not
// only that its bytes did not show.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& folder);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // The names of the files opened so far.
  std::set<std::string> opened();

 private:
  int fd = -1;
  std::set<std::string> names;
};

}  // namespace Zorvane3D::Testing
