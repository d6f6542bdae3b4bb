#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// One part of a multipart/form-data body: a text part, or a file part when
// `filename` is not empty.
struct MultipartField {
  std::string name;
  std::string value;
  std::string filename;
  std::vector<std::uint8_t> data;
  std::string contentType;  // empty means "application/octet-stream"

  static MultipartField text(const std::string& name, const std::string& value);
  static MultipartField file(const std::string& name, const std::string& filename,
                             const std::vector<std::uint8_t>& data, const std::string& contentType);
  // Takes the bytes over instead of copying them: a large file is held once.
  static MultipartField file(const std::string& name, const std::string& filename, std::vector<std::uint8_t>&& data,
                             const std::string& contentType);

  bool isFile() const { return !filename.empty(); }
};

}  // namespace Zorvane3D
