#include "engine/commands/SaveFileArguments.h"

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

SaveFileArguments SaveFileArguments::read(CommandBase& command, pugi::xml_node& element, const std::string& name) {
  SaveFileArguments arguments;
  arguments.file = command.getValue(element, name, "file", CommandBase::Value, "");
  arguments.key = command.getValue(element, name, "fileKey", CommandBase::Value, "");
  arguments.crossProject = command.getBoolValue(element, name, "crossProject", "false") == "1" ? "true" : "false";
  return arguments;
}

}  // namespace Zorvane3D
