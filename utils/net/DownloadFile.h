#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

// A download on its way to a file: the bytes go to a hidden temporary file
// beside the target, which becomes the target only by `commit`. A download
// that fails or is dropped removes its temporary file, so the target is
// either absent (or its earlier version) or complete, never partial.
class DownloadFile {
 public:
  // Creates the target's folder and the temporary file; nothing (with the
  // reason in `error`) when either cannot be made.
  static std::unique_ptr<DownloadFile> create(const std::filesystem::path& target, std::string& error);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  bool append(const void* data, std::size_t size, std::string& error);
  std::uint64_t size() const { return size_; }
  // The bytes written so far, read back in one allocation of their size.
  bool readAll(std::vector<std::uint8_t>& data, std::string& error) const;
  // Renames the temporary file over the target.
  bool commit(std::string& error);

  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  DownloadFile(std::filesystem::path target, std::filesystem::path temporary, int fd);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

}  // namespace Zorvane3D
