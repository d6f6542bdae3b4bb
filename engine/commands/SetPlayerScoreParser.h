#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `SetPlayerScore`: the local player's score, which the session passes on
// to the room while it is connected.
class SetPlayerScoreParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
