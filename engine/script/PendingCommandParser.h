#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// A test generator that fails: the element generates no Lua, and the
// result carries an error saying its generator is not built, which the
// generation log and the compiler's output show.
class PendingCommandParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
