#pragma once

#include "editor/attributes/PickerBase.h"

namespace Zorvane3D {

// Picks a plugin for attributes of type "pluginFilePicker": the row shows
// the plugin's name read-only (the schema default, added to the command
// when it has none) and "...", which asks the editor shell to let the user
// select a plugin resource. The selection, whenever it comes, is written
// into the element it was asked for, found again as it is then (nothing
// when the element is gone or the selection empty), and the shell is asked
// to bring the plugin's content into it.
class PluginFilePicker : public PickerBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
