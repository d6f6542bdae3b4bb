// Texture materials: pictures become OGRE materials named after their asset
// path, and an element's shadow, light and blending settings apply to them.
#include "engine/assets/AssetLoader.h"

#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace Zorvane3D {

namespace {

const std::array<std::string, 5> IMAGE_EXTENSIONS = {"jpg", "png", "jpeg", "bmp", "tga"};

bool isOnValue(const pugi::xml_attribute& attribute) {
  const char* value = attribute.value();
  return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

}  // namespace

void AssetLoader::createMaterialFromTexture(const std::string& assetPath, std::vector<std::uint8_t>& bytes) {
  const std::string name = Zorvane3DUtils::toLower(assetPath);
  const std::string extension = FileManager::getFileExtension(name);
  if (std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), extension) == IMAGE_EXTENSIONS.end()) return;
  if (!materialManager || materialManager->isMaterialLoaded(name)) return;
  materialManager->generateMaterial(name, extension, bytes, -1, true, false, false);
}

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
  if (needsShadows) ZrvLightManager::getInstance()->markLightsNeedingShadowsFromPicker(picker);
  if (const pugi::xml_attribute castSelfShadow = element.attribute("castSelfShadow")) {
    materialManager->setMaterialCastSelfShadow(materialName, isOnValue(castSelfShadow));
  }
  materialManager->setMaterialReceiveShadows(materialName, needsShadows);
  if (const pugi::xml_attribute alphaBlending = element.attribute("alphaBlending")) {
    materialManager->setMaterialAlphaBlending(materialName, isOnValue(alphaBlending), needsShadows);
  }
}

bool AssetLoader::determineBothSides(const pugi::xml_node& element, const std::string& /*materialName*/) const {
  return std::strcmp(element.attribute("bothSides").value(), "1") == 0;
}

void AssetLoader::collectPlaneMaterials(pugi::xml_document* document) {
  planeTextures.clear();
  if (!document) return;
  XmlTreeWalk::preOrder(*document, [this](pugi::xml_node node) {
    if (std::strcmp(node.name(), "Plane") == 0 && *node.attribute("texture").value() != '\0') {
      planeTextures[node.attribute("texture").value()] = true;
    }
    return XmlTreeWalk::Step::Into;
  });
}

}  // namespace Zorvane3D
