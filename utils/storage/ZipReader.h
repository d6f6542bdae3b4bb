#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct zip;

namespace Zorvane3D {

// Reads single entries, by exact name, from a ZIP archive held in memory.
// The bytes must outlive the reader. Archives come from outside: every read
// is capped, on the size the archive declares and again on the bytes
// actually inflated.
class ZipReader {
 public:
  enum class Entry { found, missing, tooLarge, damaged };

  ZipReader(const void* data, std::size_t size);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // False when the bytes are not a ZIP archive (see error()).
  bool isOpen() const { return archive != nullptr; }
  // Replaces `bytes` with the entry's content when found; otherwise leaves
  // them empty. Names are compared byte for byte.
  Entry read(const std::string& name, std::uint64_t maxBytes, std::string& bytes);
  // Why opening or the last read failed.
  const std::string& error() const { return lastError; }

 private:
  ::zip* archive = nullptr;
  std::string lastError;
};

}  // namespace Zorvane3D
