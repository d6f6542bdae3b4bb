#pragma once

#include "editor/attributes/PickerBase.h"

#include <string>
#include <vector>

namespace Zorvane3D {

// Edits an attribute that names Shader blocks. Under the attribute name
// "shaderPicker" (a material's shader list) it picks several shaders whose
// target is "Material", kept in order (the engine applies them in list
// order; the arrows move a selected one up or down), joined by ", ". Under
// any other name it picks one shader of any target, or none. The popup has
// a search, check boxes, and "Add" (a new Shader with a fresh name), "Ok",
// "Clear" and "Cancel"; each change is written at once. Names in the value
// that match no listed shader stay in it, in place.
class ShaderPicker : public PickerBase {
 public:
  struct ShaderInfo {
    std::string name;
    // "Material" when the element has no target.
    std::string target;
  };

  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // Refills the list with the named shaders of the document (only those
  // whose target is "Material" when `materialOnly`), sorted by name.
  void collectAvailableShaders(bool materialOnly);
  // The names of a value: split at ",", spaces and tabs trimmed, empty
  // pieces and repeats dropped, first occurrences in order.
  static std::vector<std::string> parseSelectedShaders(const std::string& value);
  std::string selectedShadersToString() const;
  bool isShaderSelected(const std::string& shaderName) const;
  // The rows in display order: with `selectedFirst` the selected shaders
  // in selection order (each name's first entry), then the others.
  std::vector<const ShaderInfo*> orderedForDisplay(bool selectedFirst) const;

  static constexpr std::size_t kSearchBytes = 128;

 private:
  void drawRowOrderControls(const std::string& shaderName, const std::string& attributeName, pugi::xml_node& command,
                            const pugi::xml_node& schemaAttribute);
  void writeSelection(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                      const std::string& value);

  char searchBuffer[kSearchBytes] = {};
  std::vector<ShaderInfo> availableShaders;
  std::vector<std::string> selectedShaders;
};

}  // namespace Zorvane3D
