// Live edits of a built material: the editor writes a property into the
// running object and asks for a refresh, which changes the OGRE material in
// place or rebuilds it under the same name.
#include "engine/lighting/ZrvMaterial.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/storage/FileManager.h"

#include <OgreColourValue.h>

#include <iterator>
#include <vector>

namespace Zorvane3D {

namespace {

// NaN on either side counts as a change.
bool differs(float a, float b) { return !(a == b); }

}  // namespace

// Joins the properties whose change needs a rebuild; refresh compares the result with the key of
// the last applied state. The picture and the color count only as present or absent, because
// swapping one for another is done in place. A property missing both here and in
// applyContinuousChanges can change without refresh noticing.
std::string ZrvMaterial::structuralStateKey() const {
  const std::string fields[] = {picture.empty() ? "-" : "picture",
                                color.empty() ? "-" : "color",
                                normalMap,
                                specularMap,
                                lightMap,
                                std::to_string(lightMapSecondaryUV),
                                reflectionSkyBox,
                                reflectionPicture,
                                std::to_string(alphaBlending),
                                std::to_string(bothSides),
                                std::to_string(depthWrite),
                                std::to_string(smooth),
                                std::to_string(mipmap),
                                std::to_string(anisotropic),
                                fog,
                                lightPicker,
                                shaderPicker,
                                shadowType,
                                std::to_string(castSelfShadow)};
  std::string key;
  // An empty field keeps its separator, so a file moved from normalMap to specularMap changes the
  // key: "-|-|n.png|||0" becomes "-|-||n.png||0" at the front.
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) key += '|';
    key += fields[i];
  }
  return key;
}

// Must follow each successful change, or the next refresh compares with outdated values.
void ZrvMaterial::captureAppliedState() {
  appliedKey = structuralStateKey();
  appliedPicture = picture;
  appliedColor = color;
  appliedAlpha = alpha;
  appliedAlphaThreshold = alphaThreshold;
}

// Works in place only while the material is built, still loaded and under the name it was built
// with; after a rename init builds it anew. With an equal key, force loads the picture or color
// again even if its value is the same.
bool ZrvMaterial::refresh(bool force) {
  if (name.empty()) return false;
  const std::shared_ptr<MaterialManager> service = manager();
  if (built && builtName == name && service && service->isMaterialLoaded(name)) {
    return structuralStateKey() == appliedKey ? applyContinuousChanges(force) : rebuildInPlace();
  }
  built = false;
  init();
  if (!built) return false;
  service->reapplyLightingState(name);
  return true;
}

bool ZrvMaterial::applyContinuousChanges(bool force) {
  const std::shared_ptr<MaterialManager> service = manager();
  // captureAppliedState overwrites appliedAlpha further down, so the old value is kept for the
  // last comparison.
  const float oldAlpha = appliedAlpha;
  if (!picture.empty()) {
    if ((force || picture != appliedPicture) && !refreshPicture()) return rebuildInPlace();
    if (differs(alpha, appliedAlpha)) service->setMaterialAlpha(name, alpha);
  } else if (!color.empty()) {
    // The alpha is part of the colour handed over, so a change of alpha alone also goes through
    // refreshColor.
    if ((force || differs(alpha, appliedAlpha) || color != appliedColor) && !refreshColor()) return rebuildInPlace();
  } else if (differs(alpha, appliedAlpha)) {
    service->setMaterialAlpha(name, alpha);
  }
  if (differs(alphaThreshold, appliedAlphaThreshold)) service->setMaterialAlphaThreshold(name, alphaThreshold);
  captureAppliedState();
  // Only crossing 1 counts: going from 1.0 to 0.5 sets the material on its objects again, going
  // from 0.5 to 0.3 does not.
  if ((alpha < 1.0f) != (oldAlpha < 1.0f)) reapplyToObjects();
  return true;
}

// If the base material cannot be created, the applied state stays as it was. The clones are
// rebuilt only after the fog, lighting state and shaders are back on the material.
bool ZrvMaterial::rebuildInPlace() {
  if (!createBaseMaterial()) return false;
  applyBuildSteps();
  if (!fog.empty()) ZrvFogManager::getInstance()->bindMaterialToFog(name, fog);
  const std::shared_ptr<MaterialManager> service = manager();
  service->reapplyLightingState(name);
  setMaterialShaders(shaderPicker);
  service->rebuildClones(name);
  captureAppliedState();
  reapplyToObjects();
  return true;
}

bool ZrvMaterial::refreshColor() {
  if (!built || name.empty() || color.empty() || !picture.empty()) return false;
  // White stays in place for a channel the parser leaves unwritten.
  float red = 1.0f;
  float green = 1.0f;
  float blue = 1.0f;
  MaterialManager::getStrColorRGB(color, red, green, blue);
  return manager()->updateColorMaterial(name, Ogre::ColourValue(red, green, blue, alpha), bothSides == 1);
}

bool ZrvMaterial::refreshPicture() {
  if (!built || name.empty() || picture.empty()) return false;
  std::vector<std::uint8_t> bytes;
  if (!MaterialManager::loadTextureData(picture, bytes)) return false;
  std::string imageType = FileManager::getFileExtension(picture);
  // A picture path without an extension is taken as a jpg.
  if (imageType.empty()) imageType = "jpg";
  return manager()->updateMaterialTexture(name, imageType, bytes, mipmap ? -1 : 0);
}

// Sets the texture again by name, so that objects using this material take up its present state.
// Null entries in the list are skipped.
void ZrvMaterial::reapplyToObjects() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine) return;
  // A copy: setting a material may change the engine's list.
  const auto objects = engine->getObjectList();
  for (const std::shared_ptr<ZrvBase3D>& object : objects) {
    if (object && object->getTexture() == name) object->setTexture(name);
  }
}

}  // namespace Zorvane3D
