#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `MoveCamera`: moves the camera from where it is, one controller call per
// direction the element gives. Only a running game's controller moves; in
// edit mode the command does nothing.
class MoveCameraParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
