#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Generator of the "Level" element: the objects and statements of one level
// of the game. The level leaves no Lua of its own; the objects inside learn
// their level from the level line of their own class.
class LevelParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  // The Lua of the children, in their three passes, and nothing else.
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
