#pragma once

#include <filesystem>

namespace Zorvane3D {

// A fresh folder of mode 0700 under the user's runtime folder, for files
// that hold secrets (passwords, private keys) while an outside tool uses
// them. The destructor removes the folder with everything in it. Hold it
// as a local object so it goes on every way out, exceptions included.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Empty when the folder could not be made (the reason is logged).
  const std::filesystem::path& path() const { return path_; }
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

}  // namespace Zorvane3D
