#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Generator of the "Level" element: the objects and statements of one level
// of the game. Its own line names the level to the engine before anything
// inside it runs (so every level is known, in document order, whatever it
// holds) and makes the level's live object; the objects inside learn their
// level from the level line of their own class.
class LevelParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  // The level's line, then the Lua of the children in their three passes.
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
