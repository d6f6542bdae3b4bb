#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Generator of the "Plugin" element: a group of elements brought in as one
// piece. It leaves no Lua of its own.
class PluginParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  // The Lua of the children, in their three passes, and nothing else.
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
