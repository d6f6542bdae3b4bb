#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Reads files that outside input names (a model's material libraries,
// buffers and textures, a document's assets) from inside one asset folder.
// The name is relative; each of its folders is entered without following a
// link, so nothing outside the folder is reached. Only a regular file is
// opened, and without blocking: a FIFO, a device or a folder is never
// waited on. Never throws.
class AssetFolderFile {
 public:
  AssetFolderFile() = delete;

  enum class Outcome {
    Read,
    // No such file, or the folder itself is missing.
    Missing,
    // Something other than a regular file stands there (a FIFO, a device,
    // a folder, a link where none may stand), the name leaves the folder,
    // or the file could not be read.
    Refused,
  };

  // Whether a link standing at the name itself is followed to a regular
  // file. The user's asset folders hold links to the user's own files (the
  // asset library imports that way); the cache and resource folders hold
  // only files the engine wrote.
  enum class Links { Refuse, FollowLast };

  // The whole file. One larger than `maxBytes` is not read at all: Refused.
  static Outcome read(const std::string& folder, const std::string& name, std::vector<std::uint8_t>& bytes,
                      Links links, std::size_t maxBytes = SIZE_MAX);
  // Its first `count` bytes at most (fewer for a shorter file): enough to
  // tell what a file is without reading it.
  static Outcome readHead(const std::string& folder, const std::string& name, std::size_t count,
                          std::vector<std::uint8_t>& bytes, Links links);
};

}  // namespace Zorvane3D
