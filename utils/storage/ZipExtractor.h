#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// What one extraction may write. Sizes count the bytes actually inflated,
// never only what the archive's headers claim.
struct ZipExtractLimits {
  std::uint64_t maxEntries = 50000;
  std::uint64_t maxEntryBytes = std::uint64_t{1} << 30;
  std::uint64_t maxTotalBytes = std::uint64_t{4} << 30;
};

// Unpacks a ZIP archive from outside (a downloaded tool or template) into a
// fresh, empty folder. The whole archive is refused before anything is
// written when an entry's name is absolute, has a ".." component (a
// backslash counts as a separator), appears twice, or its Unix mode makes
// it a link or a device. Files are created with O_NOFOLLOW|O_EXCL through
// folder descriptors, so nothing lands outside the folder; they get 0755
// when the archive marks them executable, else 0644 (never setuid, setgid
// or sticky), folders 0755. An entry that inflates past its declared size
// or a limit ends the extraction; what was written by then stays for the
// caller to remove.
class ZipExtractor {
 public:
  ZipExtractor() = delete;

  // True when every entry was written; otherwise one reason in `error`.
  static bool extract(const std::string& zipPath, const std::string& folder, const ZipExtractLimits& limits,
                      std::string& error);
};

}  // namespace Zorvane3D
