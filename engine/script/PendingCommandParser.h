#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Stands in the keyword table for a command whose generator is not part of
// the engine yet: the element generates no Lua, and the result carries an
// error saying so, which the generation log and the compiler's output show.
class PendingCommandParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
