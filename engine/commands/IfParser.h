#pragma once

#include "engine/commands/IfBase.h"

namespace Zorvane3D {

// `If`: runs its children when any of its comparisons holds. Its ElseIf and
// Else children (the schema's second pass) follow the first branch's
// statements, and the If closes the whole chain.
class IfParser final : public IfBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
