#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace Zorvane3D {

// An error met while generating the Lua of one element.
class ScriptError {
 public:
  // Takes the element's byte offset in the document text now, while the
  // element still carries it.
  ScriptError(pugi::xml_node& element, std::string message);

  std::string message;
  // Not owned: valid while the game document lives.
  pugi::xml_node node;
  // Negative when the XML library knows no offset for the element.
  std::int32_t sourceOffset;
  // The element's attribute whose value broke its Lua, when the compile
  // check could tell; empty otherwise.
  std::string attribute;
};

// The byte offset of an element in the text it was parsed from; -1 when the
// XML library has none (elements added after parsing) or it does not fit.
std::int32_t sourceOffsetOf(const pugi::xml_node& element);

}  // namespace Zorvane3D
