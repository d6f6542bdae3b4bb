#pragma once

#include <string>
#include <utility>

struct lua_State;

namespace Zorvane3D {

class Zorvane3DEngine;

// A level as the game's program names it: the live object of a `Level`
// element (its `objects` entry), made by the element's own line. Its name
// is what the properties panel edits; a new one reaches the engine, which
// rebuilds the scene being edited, since every object inside the level
// carries the name.
class ZrvLevel {
 public:
  ZrvLevel(Zorvane3DEngine& engine, std::string name) : engine(engine), name(std::move(name)) {}

  std::string getName() const { return name; }
  void setName(const std::string& value);

  static void initLua(lua_State* L);

 private:
  Zorvane3DEngine& engine;
  std::string name;
};

}  // namespace Zorvane3D
