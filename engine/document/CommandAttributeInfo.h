#pragma once

#include <string>
#include <unordered_map>

namespace Zorvane3D {

// What the editor needs to create a command from the palette: the defaults
// that become the new element's attributes, and whether its "name" is to be
// generated automatically.
struct CommandAttributeInfo {
  std::unordered_map<std::string, std::string> attributeDefaults;
  std::string autoNameAttribute;
  bool hasAutoName = false;
};

}  // namespace Zorvane3D
