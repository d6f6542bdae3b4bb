#pragma once

#include <filesystem>
#include <string>

namespace Zorvane3D {

// A password handed to an outside tool as a file, for as long as the object
// lives. The file is made under the given name in a fresh folder of mode
// 0700 under the user's runtime folder, with mode 0600, never through a
// link; the destructor removes the file and then the folder. Hold it as a
// local object so both go on every way out, exceptions included.
class SecretFile {
 public:
  SecretFile(const std::string& name, const std::string& content);
  ~SecretFile();
  SecretFile(const SecretFile&) = delete;
  SecretFile& operator=(const SecretFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // True when the content was written completely.
  bool ok() const { return ok_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  bool ok_ = false;
};

}  // namespace Zorvane3D
