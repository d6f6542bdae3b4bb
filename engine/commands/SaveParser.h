#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Save`: stores a value under a key of a named save file.
class SaveParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
