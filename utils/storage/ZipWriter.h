#pragma once

#include <string>

struct zip;

namespace Zorvane3D {

// Writes a new ZIP archive whose entries are files from disk, deflated at
// level 6, in the order added. Nothing reaches the output path before
// `close`: the archive is written to a temporary file beside it and renamed
// over it, so a failed close, a discarded writer or an abandoned one leaves
// whatever stood there before.
class ZipWriter {
 public:
  explicit ZipWriter(const std::string& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool isOpen() const { return archive != nullptr; }
  // False when the source is not a readable file or the entry cannot be
  // added; the archive stays open.
  bool addFile(const std::string& entryName, const std::string& sourcePath);
  // Writes the archive; true only when all of it was written.
  bool close();
  // Drops the archive unwritten.
  void discard();
  // Why the last call failed; for a failed close, the system's reason
  // with the path where it had one ("cannot write <path>: ...").
  const std::string& error() const { return lastError; }

 private:
  std::string path;
  ::zip* archive = nullptr;
  std::string lastError;
};

}  // namespace Zorvane3D
