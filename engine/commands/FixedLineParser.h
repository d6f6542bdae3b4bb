#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// A command whose Lua is one fixed line, whatever its attributes or
// children.
class FixedLineParser : public CommandBase {
 public:
  explicit FixedLineParser(std::string line) : text(std::move(line)) {}
  ScriptResult getScript(std::string name, pugi::xml_node& element) final;

 private:
  std::string text;
};

}  // namespace Zorvane3D
