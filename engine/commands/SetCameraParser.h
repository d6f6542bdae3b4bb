#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetCamera`: places the camera, one assignment to the set-camera object
// per value the element gives.
class SetCameraParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
