/*
 * Writes and reads whole files as bytes, and turns a folder tree into a map of path to content and
 * time that two calls can compare.
 */
#include "testing/FileText.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace Zorvane3D::Testing {

void writeFileText(const std::filesystem::path& path, const std::string& content) {
  // An output stream creates the file but not its folders.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // lstat describes the link itself, so a link to a file never counts as a regular file here.
    // Folders and pipes keep an empty content and are told by their time.
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string seen;
    if (S_ISLNK(status.st_mode)) {
      seen = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISREG(status.st_mode)) {
      seen = readFileText(entry.path());
    }
    entries[entry.path().string()] =
        seen + " @" + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  }
  return entries;
}

}  // namespace Zorvane3D::Testing
