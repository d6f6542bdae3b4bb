#pragma once

#include "engine/commands/PollingConditionParser.h"

namespace Zorvane3D {

// `IfMyPlayer`: runs its children only in an object that belongs to the
// local player; never outside an object, nor in a shared one or another
// player's copy.
class IfMyPlayerParser final : public PollingConditionParser {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
