#pragma once

#include "editor/attributes/PickerBase.h"

namespace Zorvane3D {

// Picks a keyboard key for the attributes named "key": the row shows the
// key read-only with "..."; the popup lists the engine's key names (a
// search matches any part of a name, in any case), "Clear" and "Cancel".
// A choice writes the key, sends it to the running object and closes. The
// search text is kept from one opening to the next, for every "key"
// attribute alike.
class KeyPicker : public PickerBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

  static constexpr std::size_t kSearchBytes = 64;

 private:
  // The attribute leaves the document and the running object gets "".
  void removeKey(const std::string& name, pugi::xml_node& command);

  char searchBuffer[kSearchBytes] = {};
};

}  // namespace Zorvane3D
