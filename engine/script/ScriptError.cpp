/*
 * Ties an error to its element and to a byte offset narrowed to 32 bits; unknown and too large
 * offsets both become -1.
 */
#include "engine/script/ScriptError.h"

#include <limits>
#include <utility>

namespace Zorvane3D {

std::int32_t sourceOffsetOf(const pugi::xml_node& element) {
  const std::ptrdiff_t offset = element.offset_debug();
  if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(offset);
}

ScriptError::ScriptError(pugi::xml_node& element, std::string message)
    : message(std::move(message)), node(element), sourceOffset(sourceOffsetOf(element)) {}

}  // namespace Zorvane3D
