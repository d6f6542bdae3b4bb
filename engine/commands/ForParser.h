#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `For`: runs its children a counted number of times at once, with a
// numeric loop variable, and only in a played game, never in edit mode.
class ForParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
