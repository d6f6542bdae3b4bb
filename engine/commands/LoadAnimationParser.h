#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `LoadAnimation`: imports a clip from an animation file into the model
// around the command, under the name by which the model then plays it.
class LoadAnimationParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
