/*
 * Builds one OGRE material from the stored properties and releases it again. init() either makes
 * the material or adopts the game's own of that name, then runs the shared build steps, binds fog
 * and shaders, and takes a snapshot of what was applied. The steps find the material by name
 * through the engine's material manager instead of passing a pointer along, so the name must not
 * change while they run. The pair of built flag and built name records what this object answers
 * for, and clear() goes by that pair even after a rename.
 */
#include "engine/lighting/ZrvMaterial.h"

#include "engine/app/ZrvEvent.h"
#include "engine/assets/UnreadableFiles.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/CubeMapManager.h"
#include "engine/environment/ZrvSkyBox.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreShaderGenerator.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <vector>

namespace Zorvane3D {

namespace {

using Ogre::RTShader::ShaderGenerator;

}  // namespace

// Releases only the members and does not call clear(), so a built material stays in OGRE when its
// object goes.
ZrvMaterial::~ZrvMaterial() = default;

// Null while there is no engine. Several build steps use the result unchecked, so they may run
// only after a caller has tested it, as init() does.
std::shared_ptr<MaterialManager> ZrvMaterial::manager() const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getMaterialManager() : nullptr;
}

// Looked up by name at each call, so no step holds a pass that an earlier step may have replaced.
// Callers must expect null.
Ogre::Pass* ZrvMaterial::firstPass() const {
  const std::shared_ptr<MaterialManager> service = manager();
  return service ? MaterialManager::getFirstPass(service->getMaterialSafe(name)) : nullptr;
}

void ZrvMaterial::setFog(const std::string& value) {
  fog = value;
  // Without a name the value is only kept, and init() binds it once the material exists.
  if (!name.empty()) ZrvFogManager::getInstance()->bindMaterialToFog(name, fog);
}

void ZrvMaterial::setMaterialShaders(const std::string& list) {
  materialShaders = list;
  // The built name comes first, so that after a rename from "paint" to "paint2" the list still
  // goes to "paint" until init() has built the new one.
  ZrvShaderManager::getInstance()->setMaterialShaders(builtName.empty() ? name : builtName, list);
}

void ZrvMaterial::init() {
  const std::shared_ptr<MaterialManager> service = manager();
  if (name.empty() || !service) return;
  if (service->isMaterialLoaded(name)) {
    // A second init() of the same material only renews the shader list, depth writing and
    // snapshot. Running the build steps again would add another reflection unit to the pass.
    if (built && builtName == name) {
      if (!shaderPicker.empty()) setMaterialShaders(shaderPicker);
      applyDepthWrite();
      captureAppliedState();
      return;
    }
    // Only what the document's own colour pass made is the game's to set
    // up; the engine's, a sky box's, water's or a model file's material
    // would be spoilt for everything else that draws it.
    if (!service->isGameMaterial(name) || !service->isEngineCreatedMaterial(name) || service->isClone(name)) {
      ZrvLog::warning("ZrvMaterial [" + name +
                      "] a material of that name exists and is not the game's: it is left unchanged");
      return;
    }
    built = true;
    builtName = name;
    // createBaseMaterial() sets the culling of what it makes; an adopted material skips that call
    // and gets its culling here.
    applyBothSides();
    applyBuildSteps();
  } else {
    // Catches an engine name whose material is not loaded yet, which the check for an existing
    // material lets through.
    if (MaterialManager::isBuiltInMaterial(name)) {
      ZrvLog::warning("ZrvMaterial [" + name + "] the engine's material name may not be taken: nothing is built");
      return;
    }
    // On failure the built flag stays false, so a later init() tries again and clear() has nothing
    // to release.
    if (!createBaseMaterial()) return;
    built = true;
    builtName = name;
    applyBuildSteps();
    // Fired only for a material made here, after its build steps; an adoption is not announced.
    auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::MaterialCreated);
    event->data = name;
    ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::MaterialCreated, event, true);
  }
  if (!fog.empty()) ZrvFogManager::getInstance()->bindMaterialToFog(name, fog);
  if (!shaderPicker.empty()) setMaterialShaders(shaderPicker);
  // Comes last, so the snapshot that refresh() relies on describes the finished material.
  captureAppliedState();
}

// The order matters: filtering walks the texture units, so the reflection's unit must be there
// already; an explicit depth setting follows the blending steps and so has the last word; the
// shader technique comes last because it is derived from the finished passes.
void ZrvMaterial::applyBuildSteps() {
  applySpecularMap();
  applyReflection();
  applyTextureFiltering();
  applyAlphaAndBlending();
  applyLightingAndShadows();
  applyDepthWrite();
  finalizeShaders();
}

// Tries the picture, then the colour, then the reflection, and stops at the first that is set. A
// picture that fails does not fall back to the colour, and with none of the three nothing is made.
bool ZrvMaterial::createBaseMaterial() {
  const std::shared_ptr<MaterialManager> service = manager();
  if (!service) return false;
  const bool hasPicker = !lightPicker.empty();
  if (!picture.empty()) {
    if (MaterialResources::textureExists(picture)) {
      return service->generateMaterialFromExistingTexture(name, picture, hasPicker, bothSides == 1);
    }
    std::vector<std::uint8_t> bytes;
    if (!MaterialManager::loadTextureData(picture, bytes)) {
      ZrvLog::warning("ZrvMaterial [" + name + "] loadTextureData FAILED for '" + picture + "'");
      return false;
    }
    // Anisotropic filtering asks for mipmaps even when they are switched off; 0 is passed only
    // when both are off.
    const int mipmaps = (mipmap || anisotropic) ? -1 : 0;
    if (service->generateMaterial(name, "jpg", bytes, mipmaps, hasPicker, bothSides == 1, true)) return true;
    // A picture that is not found was said by the asset loader, which
    // looked for it.
    UnreadableFiles::report(xmlId, picture, UnreadableFiles::kNotAPicture);
    return false;
  }
  if (!color.empty()) {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    MaterialManager::getStrColorRGB(color, red, green, blue);
    service->generateColorMaterial(name, Ogre::ColourValue(red, green, blue, alpha), bothSides == 1, true, !hasPicker,
                                   true);
    return true;
  }
  // Makes an empty material for applyReflection() to put the cube on.
  if (!reflectionPicture.empty() || !reflectionSkyBox.empty()) {
    Ogre::Pass* pass = MaterialManager::getFirstPass(service->resetOrCreateMaterial(name));
    if (pass) {
      pass->setLightingEnabled(hasPicker);
      if (bothSides == 1) pass->setCullingMode(Ogre::CULL_NONE);
    }
    service->registerGameMaterial(name);
    return true;
  }
  return false;
}

void ZrvMaterial::applyBothSides() {
  // Culling is only ever switched off here; a value of 0 leaves the adopted material's culling as
  // it is.
  if (bothSides != 1) return;
  const std::shared_ptr<MaterialManager> service = manager();
  MaterialResources::forEachPass(service->getMaterialSafe(name),
                                 [](Ogre::Pass& pass) { pass.setCullingMode(Ogre::CULL_NONE); });
}

void ZrvMaterial::applySpecularMap() {
  if (specularMap.empty()) return;
  std::vector<std::uint8_t> bytes;
  if (!MaterialManager::loadTextureData(specularMap, bytes)) return;
  const std::string textureName = name + "_specularMap";
  try {
    MaterialManager::releaseTextureResource(textureName);
    // The last argument leaves the bytes with the vector, which therefore has to live until the
    // image is loaded.
    Ogre::DataStreamPtr stream = std::make_shared<Ogre::MemoryDataStream>(bytes.data(), bytes.size(), false);
    Ogre::Image image;
    image.load(stream, "jpg");
    Ogre::TextureManager::getSingleton().loadImage(textureName, Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D,
                                                   Ogre::MIP_DEFAULT, 1.0f, false, image.getFormat(), false);
  } catch (const Ogre::Exception& error) {
    ZrvLog::warning("ZrvMaterial [" + name + "] specularMap failed: " + error.getDescription());
    UnreadableFiles::report(xmlId, specularMap, UnreadableFiles::kNotAPicture, error.getDescription());
  }
}

void ZrvMaterial::applyReflection() {
  Ogre::TexturePtr texture;
  if (!reflectionPicture.empty()) {
    cubeMapManager = std::make_shared<CubeMapManager>();
    texture = cubeMapManager->createFromSingleTexture(reflectionPicture, name);
  } else if (!reflectionSkyBox.empty()) {
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    // The cast gives null both for an unknown name and for a model that is no sky box, so both end
    // in the same warning.
    auto* skyBox = engine ? dynamic_cast<ZrvSkyBox*>(engine->getModelByName(reflectionSkyBox)) : nullptr;
    if (!skyBox) {
      ZrvLog::warning("ZrvMaterial [" + name + "] reflectionSkyBox '" + reflectionSkyBox + "' not found");
      return;
    }
    cubeMapManager = std::make_shared<CubeMapManager>();
    texture = cubeMapManager->createFromSkyBox(skyBox->getRight(), skyBox->getLeft(), skyBox->getTop(),
                                               skyBox->getBottom(), skyBox->getFront(), skyBox->getBack(), name);
  } else {
    // With no reflection asked for, what an earlier build made for the cube is given back.
    if (cubeMapManager) cubeMapManager->releaseComponentResources(name);
    cubeMapManager.reset();
    reflectionTexture.reset();
    return;
  }
  if (!texture) return;
  reflectionTexture = texture;
  Ogre::Pass* pass = firstPass();
  if (!pass) return;
  pass->setLightingEnabled(true);
  // Appends a unit on each call, so this step may run only once for a pass.
  Ogre::TextureUnitState* unit = pass->createTextureUnitState();
  unit->setTexture(texture);
  unit->setEnvironmentMap(true, Ogre::TextureUnitState::ENV_REFLECTION);
  // A manual blend of 1.0 takes the whole of the texture and nothing of the colour below it, so
  // the reflection covers the picture or colour at this stage.
  unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, Ogre::ColourValue::White,
                             Ogre::ColourValue::White, 1.0f);
}

void ZrvMaterial::applyTextureFiltering() {
  // Plain smoothing keeps the default filtering. Smooth with anisotropic gives level 16, and
  // smooth at 0 gives point filtering even when anisotropic is set.
  if (smooth && !anisotropic) return;
  Ogre::Pass* pass = firstPass();
  if (!pass) return;
  for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
    if (smooth) {
      unit->setTextureFiltering(Ogre::TFO_ANISOTROPIC);
      unit->setTextureAnisotropy(16);
    } else {
      unit->setTextureFiltering(Ogre::TFO_NONE);
    }
  }
}

void ZrvMaterial::applyAlphaAndBlending() {
  const std::shared_ptr<MaterialManager> service = manager();
  if (alpha < 1.0f) service->setMaterialAlpha(name, alpha);
  if (alphaThreshold > 0.0f) service->setMaterialAlphaThreshold(name, alphaThreshold);
}

void ZrvMaterial::applyLightingAndShadows() {
  const std::shared_ptr<MaterialManager> service = manager();
  if (!lightPicker.empty() && service->setMaterialDefinedLightPicker(name, lightPicker)) {
    if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
      for (const std::shared_ptr<ZrvBase3D>& object : engine->getObjectList()) {
        // Objects may have been given this texture name before the picker was set, so their light
        // masks are brought up to date here.
        if (!object || object->getTexture() != name) continue;
        object->applyMaterialLightMask(name);
        object->refreshLightState();
      }
    }
  }
  // Becomes true only for a shadow type that needs shadows; self shadowing alone does not make the
  // material receive them.
  bool receive = false;
  if (!shadowType.empty()) {
    const bool needs = ZrvLightManager::shadowTypeNeedsShadows(shadowType);
    service->setMaterialShadowType(name, shadowType);
    if (castSelfShadow) service->setMaterialCastSelfShadow(name, true);
    if (needs) {
      ZrvLightManager::getInstance()->markLightsNeedingShadowsFromPicker(lightPicker);
      receive = true;
    }
  } else if (castSelfShadow) {
    service->setMaterialCastSelfShadow(name, true);
  }
  // Called with false as well, so an adopted or rebuilt material does not keep an earlier setting.
  service->setMaterialReceiveShadows(name, receive);
  if (alphaBlending) service->setMaterialAlphaBlending(name, true, receive);
}

void ZrvMaterial::applyDepthWrite() {
  // -1 means no wish was stated; 0 switches depth writing off and other values switch it on.
  if (depthWrite == -1) return;
  Ogre::Pass* pass = firstPass();
  if (!pass) return;
  pass->setDepthWriteEnabled(depthWrite != 0);
  const Ogre::MaterialPtr material = manager()->getMaterialSafe(name);
  // Generated techniques hold copies of the pass, so a change to the source pass has to be carried
  // over to them.
  MaterialResources::rebuild(material);
  MaterialResources::reShade(name);
}

void ZrvMaterial::finalizeShaders() {
  manager()->registerGameMaterial(name);
  auto* generator = ShaderGenerator::getSingletonPtr();
  if (!generator) return;
  const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
  if (!material) return;
  material->load();
  if (generator->createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME,
                                            ShaderGenerator::DEFAULT_SCHEME_NAME, false)) {
    // Generates the shaders now instead of when the material is first drawn.
    generator->validateMaterial(ShaderGenerator::DEFAULT_SCHEME_NAME, name, Ogre::RGN_DEFAULT);
  }
}

void ZrvMaterial::clear() {
  // Makes a second clear() harmless and keeps a material that init() refused out of reach.
  if (!built || builtName.empty()) return;
  MaterialManager::releaseTextureResource(builtName + "_normalMap");
  MaterialManager::releaseTextureResource(builtName + "_specularMap");
  if (cubeMapManager) cubeMapManager->releaseComponentResources(builtName);
  cubeMapManager.reset();
  reflectionTexture.reset();
  // Must run while the built name still points at the material. It empties the kept list but not
  // shaderPicker, so a later init() can hand the list over again.
  setMaterialShaders({});
  MaterialManager::releaseMaterialResource(builtName);
  built = false;
}

}  // namespace Zorvane3D
