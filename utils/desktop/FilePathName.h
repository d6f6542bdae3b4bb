#pragma once

#include <string>

namespace Zorvane3D {

// The file name of a picked or dropped path, for either separator.
class FilePathName {
 public:
  FilePathName() = delete;

  // The part after the last slash or backslash; the whole path when it has
  // neither, "" when it ends in one.
  static std::string lastComponent(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
  }
};

}  // namespace Zorvane3D
