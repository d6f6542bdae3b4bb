#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Connect`: opens the join window of a relay session. The address is raw
// text, never a variable or an expression: `url`, or `ip` when `url` is
// empty.
class ConnectParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
