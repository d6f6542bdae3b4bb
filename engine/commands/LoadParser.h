#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Load`: reads the value stored under a key of a named save file into a
// variable or property; a string-typed target keeps its value when nothing
// is stored, any other becomes 0.
class LoadParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
