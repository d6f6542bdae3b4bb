#pragma once

#include "engine/script/CommandBase.h"

#include <cstdint>

namespace Zorvane3D {

// `Set`: assigns a value to a variable or an object's property inside
// safeCall. A value that is no valid Lua (free text) is assigned as the
// text it is written as.
class SetParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
  // Replaces the element's lines by one assignment of the raw value as a
  // Lua string, when that compiles; false otherwise, so the generator
  // comments the element out.
  bool handleValidationFailure(ScriptResult& result, int firstLine, int lineCount,
                               const std::string& message) override;

 private:
  // The last Set generated; the repair is asked for right after it.
  std::string lastTarget;
  std::string lastRawValue;
  std::int32_t lastSourceOffset = 0;
};

}  // namespace Zorvane3D
