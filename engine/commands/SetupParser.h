#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Setup`: the game's own settings (frame rate, background colour,
// switches), one protected assignment to `engine.setup` per attribute the
// schema lists, the object kept in `objects` under the element's id.
class SetupParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
