#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `IncrementLevel`: switches to the level after the current one, or to the
// first after the last.
class IncrementLevelParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
