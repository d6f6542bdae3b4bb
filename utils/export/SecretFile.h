#pragma once

#include "utils/export/PrivateFolder.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Zorvane3D {

// A password handed to an outside tool as a file, for as long as the object
// lives. The file is made under the given name in a fresh PrivateFolder,
// with mode 0600, never through a link; the destructor removes the file
// with its folder. Hold it as a local object so both go on every way out,
// exceptions included.
class SecretFile {
 public:
  SecretFile(const std::string& name, std::string_view content);
  ~SecretFile();
  SecretFile(const SecretFile&) = delete;
  SecretFile& operator=(const SecretFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // True when the content was written completely.
  bool ok() const { return ok_; }

 private:
  PrivateFolder folder_;
  std::filesystem::path path_;
  bool ok_ = false;
};

// The part of a password that a tool reading one line gets: the text up to
// its first line break. Signing passwords are cut so wherever they go.
// A view into `password`, not a copy: nothing unwiped is left behind, and
// it lives only as long as `password` does.
std::string_view firstLineOf(std::string_view password);

// Overwrites a password's bytes with zeros in a way the compiler keeps,
// then empties it: a record that held one leaves nothing in freed memory.
void wipeSecret(std::string& password);

}  // namespace Zorvane3D
