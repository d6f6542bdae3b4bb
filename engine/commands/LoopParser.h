#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Loop`: registers its children with the engine as a script loop that the
// frame step runs while the game runs, every frame or at `maxFps`, until
// its stop condition (`until` with comparisons) holds.
class LoopParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
