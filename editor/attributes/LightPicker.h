#pragma once

#include "editor/attributes/PickerBase.h"

#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// Edits the list of lights that light an object: the value is light block
// names joined by ", ". The popup lists every named light of the document
// (check box, name, type) with a search on the name, and "Add" (a new
// directional light with a fresh name, ticked at once), "Ok", "Clear" and
// "Cancel". Each change is written at once, so the running scene follows.
// Names in the value that match no light stay in it and are written back.
class LightPicker : public PickerBase {
 public:
  struct LightInfo {
    std::string name;
    // The light's element name: "PointLight", "DirectionalLight" or "SpotLight".
    std::string type;
  };

  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // Refills the list with the named lights of the document, sorted by name.
  void collectAvailableLights();
  // The names of a value: split at every ",", spaces and tabs trimmed,
  // empty pieces dropped, each name once, in byte order.
  static std::set<std::string> parseSelectedLights(const std::string& value);
  // The selection in byte order joined by ", "; "" when empty.
  std::string selectedLightsToString() const;

  static constexpr std::size_t kSearchBytes = 128;

 private:
  void writeSelection(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);

  char searchBuffer[kSearchBytes] = {};
  std::vector<LightInfo> availableLights;
  std::set<std::string> selectedLights;
};

}  // namespace Zorvane3D
