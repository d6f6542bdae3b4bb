#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetRandom`: seeds the game's random generator and sets its range, whole
// numbers and unique draws, each attribute as written.
class SetRandomParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
