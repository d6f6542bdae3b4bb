/*
 * Builds text and file fields; a text field leaves its filename empty, which is what isFile()
 * tests.
 */
#include "utils/net/MultipartField.h"

#include <utility>

namespace Zorvane3D {

MultipartField MultipartField::text(const std::string& name, const std::string& value) {
  MultipartField field;
  field.name = name;
  field.value = value;
  return field;
}

MultipartField MultipartField::file(const std::string& name, const std::string& filename,
                                    const std::vector<std::uint8_t>& data, const std::string& contentType) {
  // The explicit copy is a temporary, so this call picks the && overload below. Passing `data`
  // itself would call this function again without end.
  return file(name, filename, std::vector<std::uint8_t>(data), contentType);
}

MultipartField MultipartField::file(const std::string& name, const std::string& filename,
                                    std::vector<std::uint8_t>&& data, const std::string& contentType) {
  MultipartField field;
  field.name = name;
  field.filename = filename;
  field.data = std::move(data);
  field.contentType = contentType;
  return field;
}

}  // namespace Zorvane3D
