// Texture materials: pictures become OGRE materials named after their asset
// path, and an element's shadow, light and blending settings apply to them.
#include "engine/assets/AssetLoader.h"

#include "engine/assets/UnreadableFiles.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <pugixml.hpp>

#include <cstring>

namespace Zorvane3D {

namespace {

// Turns pictures into materials and applies an element's shadow, light picker, self-shadow and
// blending attributes to them through the material manager. It also reads whether an element shows
// both sides and gathers the textures that planes use. Without a material manager, the material
// steps do nothing.
bool isOnValue(const pugi::xml_attribute& attribute) {
  const char* value = attribute.value();
  return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

}  // namespace

// Returns true when there is nothing to do: not a picture, no manager, or already loaded. The
// lower-case name is the key, so "local:Pic.PNG" and "local:pic.png" share one material, and
// forgetting a deleted picture looks it up in that same form.
bool AssetLoader::createMaterialFromTexture(const std::string& assetPath, std::vector<std::uint8_t>& bytes) {
  if (!UnreadableFiles::isPictureName(assetPath)) return true;
  const std::string name = Zorvane3DUtils::toLower(assetPath);
  if (!materialManager || materialManager->isMaterialLoaded(name)) return true;
  return materialManager->generateMaterial(name, FileManager::getFileExtension(name), bytes, -1, true, false, false);
}

// The shadow type is read first because its answer steers the light marking, the receiving of
// shadows and the blending further down.
void AssetLoader::applyMaterialRuntimeSettings(const pugi::xml_node& element, const std::string& materialName) {
  if (!materialManager) return;
  bool needsShadows = false;
  if (const pugi::xml_attribute shadowType = element.attribute("shadowType")) {
    needsShadows = ZrvLightManager::shadowTypeNeedsShadows(shadowType.value());
    materialManager->setMaterialShadowType(materialName, shadowType.value());
  }
  std::string picker;
  if (const pugi::xml_attribute lightPicker = element.attribute("lightPicker")) {
    picker = lightPicker.value();
    materialManager->setLightPicker(materialName, picker);
  }
  // Has to follow the reading of the light picker; an element without one passes an empty picker.
  if (needsShadows) ZrvLightManager::getInstance()->markLightsNeedingShadowsFromPicker(picker);
  if (const pugi::xml_attribute castSelfShadow = element.attribute("castSelfShadow")) {
    materialManager->setMaterialCastSelfShadow(materialName, isOnValue(castSelfShadow));
  }
  // Set even without a shadowType attribute, so such an element switches receiving off for the
  // material.
  materialManager->setMaterialReceiveShadows(materialName, needsShadows);
  if (const pugi::xml_attribute alphaBlending = element.attribute("alphaBlending")) {
    materialManager->setMaterialAlphaBlending(materialName, isOnValue(alphaBlending), needsShadows);
  }
}

// A missing attribute reads as an empty string in pugixml and so gives false.
bool AssetLoader::determineBothSides(const pugi::xml_node& element, const std::string& /*materialName*/) const {
  return std::strcmp(element.attribute("bothSides").value(), "1") == 0;
}

void AssetLoader::collectPlaneMaterials(pugi::xml_document* document) {
  // Cleared before the null check, so a null document leaves no textures of an earlier one behind.
  planeTextures.clear();
  if (!document) return;
  XmlTreeWalk::preOrder(*document, [this](pugi::xml_node node) {
    if (std::strcmp(node.name(), "Plane") == 0 && *node.attribute("texture").value() != '\0') {
      // Keyed by the text as written, case included; planes sharing a texture share one entry.
      planeTextures[node.attribute("texture").value()] = true;
    }
    return XmlTreeWalk::Step::Into;
  });
}

}  // namespace Zorvane3D
