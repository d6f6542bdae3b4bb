#pragma once

#include "editor/attributes/PickerBase.h"

#include <string>
#include <vector>

namespace Zorvane3D {

// Links an object to one of the game's `Fog` blocks by name: the row shows
// the value read-only with "..."; the popup lists the document's fog names
// with a radio button each, a search, and "Add" (a new `Fog` block with a
// fresh name, chosen at once), "Ok", "Clear" and "Cancel". A choice is
// written at once and the popup stays open, so the running scene follows.
// One object serves every attribute it is registered for.
class FogPicker : public PickerBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // Refills the list with the non-empty names of the document's `Fog`
  // elements, sorted byte-wise (a name used twice is listed twice); empty
  // without a document.
  void collectAvailableFogs();

  static constexpr std::size_t kSearchBytes = 128;

 private:
  char searchBuffer[kSearchBytes] = {};
  std::vector<std::string> availableFogs;
};

}  // namespace Zorvane3D
