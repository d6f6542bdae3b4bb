#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetupShadow`: the scene-wide shadow quality and distance, plain
// assignments to `engine.shadowManager`, the manager kept in `objects`
// under the element's id.
class SetupShadowParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
