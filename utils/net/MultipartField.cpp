#include "utils/net/MultipartField.h"

namespace Zorvane3D {

MultipartField MultipartField::text(const std::string& name, const std::string& value) {
  MultipartField field;
  field.name = name;
  field.value = value;
  return field;
}

MultipartField MultipartField::file(const std::string& name, const std::string& filename,
                                    const std::vector<std::uint8_t>& data, const std::string& contentType) {
  MultipartField field;
  field.name = name;
  field.filename = filename;
  field.data = data;
  field.contentType = contentType;
  return field;
}

}  // namespace Zorvane3D
