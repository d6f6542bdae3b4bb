#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// One entry of an archive written byte by byte, as no zip library would
// write it: names are taken as given (duplicates, "..", rooted, backslashes)
// and the sizes in the headers may lie.
struct CraftedZipEntry {
  CraftedZipEntry(std::string name, std::string content, bool deflated = false,
                  std::optional<std::uint32_t> unixMode = 0100644, std::optional<std::uint32_t> declaredSize = {})
      : name(std::move(name)),
        content(std::move(content)),
        deflated(deflated),
        unixMode(unixMode),
        declaredSize(declaredSize) {}

  std::string name;
  std::string content;
  bool deflated;
  // The Unix mode in the external attributes (type and permission bits);
  // none makes the entry one written on DOS, without a mode.
  std::optional<std::uint32_t> unixMode;
  // The uncompressed size both headers declare; none declares the truth.
  std::optional<std::uint32_t> declaredSize;
};

// The bytes of a ZIP archive holding the entries in order.
std::string craftZip(const std::vector<CraftedZipEntry>& entries);

}  // namespace Zorvane3D::Testing
