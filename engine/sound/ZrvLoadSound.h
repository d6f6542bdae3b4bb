#pragma once

#include <string>

struct lua_State;

namespace Zorvane3D {

// The LoadSound command of a game script: filled property by property,
// fired with init. Loading a name twice loads it once.
class ZrvLoadSound {
 public:
  // Registers the Lua type "ZrvLoadSound" (new without arguments).
  static void initLua(lua_State* L);

  // Loads the file under the name through the engine's sound manager;
  // nothing without an engine or a manager.
  void init();

  const std::string& getName() const { return name; }
  void setName(const std::string& value) { name = value; }
  const std::string& getFileName() const { return fileName; }
  void setFileName(const std::string& value) { fileName = value; }

 private:
  std::string name;
  std::string fileName;
};

}  // namespace Zorvane3D
