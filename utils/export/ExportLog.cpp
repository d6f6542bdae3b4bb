/*
 * Writes a line to OGRE's log in printable form, then appends the raw line to a file in the cache
 * root, giving up silently if that fails.
 */
#include "utils/export/ExportLog.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <cerrno>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

void appendExportLog(const std::string& line) {
  // The line may carry a tool's output: in OGRE's log it stays one line.
  ZrvLog::message(ZrvLog::printable(line));
  const std::string root = FileManager::getCachePath("Zorvane3D");
  if (root.empty()) return;
  const fs::path file = fs::path(root) / "zrv_export.log";
  // O_APPEND makes each write land at the current end of the file, even with other writers.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    // write may take fewer bytes than offered, so the loop continues with the rest.
    const ssize_t put = ::write(fd, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  ::close(fd);
}

}  // namespace Zorvane3D
