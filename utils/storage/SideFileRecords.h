#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// The local store's records of the side files each asset of one type
// folder brought with it: "<type folder>/sidefiles/<asset name>", one side
// file name a line. A folder, so no listing of the type's assets shows
// them. A record is outside input when read back (the folder is the
// user's): only names an asset may have count, and only regular files of at
// most kMaxRecordBytes are read.
class SideFileRecords {
 public:
  static constexpr const char* kFolderName = "sidefiles";
  static constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

  explicit SideFileRecords(std::filesystem::path typeFolder);

  // A name a record can hold: one a store's asset may have, and no control
  // byte (a line feed would split it).
  static bool recordable(const std::string& name);

  // The names the asset's record lists, in its order; none without one.
  std::vector<std::string> of(const std::string& asset) const;
  // Every name that the records of the other assets list; none when the
  // records cannot be listed, so that nothing is taken for unused.
  std::optional<std::set<std::string>> namedByAllBut(const std::string& asset) const;
  // Replaces the asset's record whole (AtomicFileWriter); no names remove
  // it. False, with the reason in `error`, when it cannot be written.
  bool write(const std::string& asset, const std::vector<std::string>& names, std::string& error) const;
  void remove(const std::string& asset) const;

 private:
  std::filesystem::path folder;
};

}  // namespace Zorvane3D
