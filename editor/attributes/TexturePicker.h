#pragma once

#include "editor/attributes/PickerBase.h"
#include "engine/document/ZrvElementRef.h"

#include <cstdint>
#include <string>

namespace Zorvane3D {

// Edits the attribute "texture" of the 3D objects: the name of the
// Material or Shader block whose look the object takes. The row shows the
// value read-only, a gear button that opens the named element's attributes
// in a popup, and "..."; the popup shows the document's Materials and
// Shaders (not screen shaders) as a grid, each by the texture of its name
// or a swatch of its colour, with a search kept between openings, and
// "Add" (a new Material with a fresh name, opened at once for editing on
// top of the picker), "Ok", "Clear" and "Cancel". A click writes at once.
// The grid is read from the document every frame while it is open. Both
// editors hold their element by GUID and close when it is gone.
class TexturePicker : public PickerBase {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // The first Material, else the first Shader, named exactly `name`;
  // empty for an empty name or without a document.
  pugi::xml_node findMaterialOrShaderByName(const std::string& name) const;
  // "material" and the next free number of the document.
  std::string getNextMaterialName() const;

  static constexpr std::size_t kSearchBytes = 128;

 private:
  // The gear picture, loaded once per engine; null when it or its media
  // folder is missing (or nothing renders).
  void* getGearIcon();
  void renderGearButton(const std::string& value);
  void renderGearEditPopup();
  void renderEditMaterialPopup(const std::string& name, pugi::xml_node& command,
                               const pugi::xml_node& schemaAttribute);
  void drawGrid(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  void addMaterial(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  bool canEditElements() const;

  char searchBuffer[kSearchBytes] = {};
  // The Material made by "Add", shown in "EditMaterialPopup".
  ZrvElementRef editMaterial;
  bool showEditMaterialPopup = false;
  // The element the gear popup edits.
  ZrvElementRef gearElement;
  bool gearPopupRequested = false;
  bool gearPopupOpen = false;
  // The icon slot of UIUtils::loadIconTexture, valid in the cache
  // generation it was loaded in.
  void* gearIconTexture = nullptr;
  std::uint64_t gearIconGeneration = 0;
};

}  // namespace Zorvane3D
