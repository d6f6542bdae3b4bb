#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D {

class CommandBase;

// What Save and Load both name: a save file, a key inside it and whether the
// file is shared by all the user's projects, as Lua.
struct SaveFileArguments {
  std::string file;
  std::string key;
  // "true" or "false": the save object takes a Lua boolean only.
  std::string crossProject;

  static SaveFileArguments read(CommandBase& command, pugi::xml_node& element, const std::string& name);
};

}  // namespace Zorvane3D
