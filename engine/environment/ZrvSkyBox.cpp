/*
 * Builds a cube texture and a material from six named pictures and hands them to OGRE's sky box
 * for the scene. addToScene runs the build, then the display, then the far-clip listener; changing
 * a face in the scene repeats the whole path. A map shared by all instances records which sky
 * holds each scene manager, and `shown` marks the holder, so a sky that lost the scene cannot hide
 * or move its successor's. Hiding keeps the texture and material for a later showing, while
 * clear() gives them up.
 */
#include "engine/environment/ZrvSkyBox.h"

#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/app/ZrvSkyBoxEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/CubeMapManager.h"
#include "engine/lighting/MaterialManager.h"

#include <OgreCamera.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Zorvane3D {

namespace {

constexpr float kSqrt3 = 1.7320508f;
// Stands in for the computed distance while there is no engine or camera.
constexpr float kNoCameraDistance = 500000.0f;
constexpr float kHiddenDistance = 5000.0f;

// Who holds each scene's one sky box.
std::map<Ogre::SceneManager*, ZrvSkyBox*>& skyOwners() {
  // The pointers are raw and own nothing, so a sky must leave the map before it is destroyed.
  static std::map<Ogre::SceneManager*, ZrvSkyBox*> owners;
  return owners;
}

void setSceneSky(Ogre::SceneManager& scene, bool enable, const std::string& material, float distance) {
  // The `true` draws the sky before the rest of the scene, which suits a material that neither
  // tests nor writes depth.
  scene.setSkyBox(enable, material, distance, true, Ogre::Quaternion::IDENTITY,
                  Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

}  // namespace

ZrvSkyBox::ZrvSkyBox() : ZrvBase3D("SkyBox"), materialName("SkyBoxMaterial_" + ZrvBase3D::getNextId()) {}

ZrvSkyBox::~ZrvSkyBox() {
  try {
    clear();
  } catch (...) {
    // Teardown never throws.
  }
  // hideSky() erases the entry only for a sky that is shown and has a scene manager. An entry left
  // behind would be a dangling pointer that the next showSky() writes through.
  for (auto it = skyOwners().begin(); it != skyOwners().end();) {
    it = it->second == this ? skyOwners().erase(it) : std::next(it);
  }
}

void ZrvSkyBox::init() { ZrvBase3D::init(); }

std::string ZrvSkyBox::getComponentName() const { return "ZrvSkyBox_" + std::to_string(getXmlId()); }

bool ZrvSkyBox::allFacesNamed() const {
  return std::none_of(std::begin(faces), std::end(faces), [](const std::string& face) { return face.empty(); });
}

// Outside the scene the name is only stored. Inside it, each call rebuilds everything, so changing
// six faces there costs six builds. The index must be 0 to 5; it is not checked.
void ZrvSkyBox::setFace(int index, std::string value) {
  faces[index] = std::move(value);
  if (!isInScene()) return;
  removeFromScene();
  addToScene(nullptr);
}

// A cube's corners lie sqrt(3) times farther from its centre than its faces, so the faces move in
// until the corners reach the far clip: 1000 gives 577.35. Anything that would fall below 1 gives
// 1.
float ZrvSkyBox::distanceForFarClip(float farClip) { return std::max(farClip / kSqrt3, 1.0f); }

float ZrvSkyBox::getSkyBoxDistance() const {
  const Ogre::Camera* camera = engine ? engine->getCamera() : nullptr;
  return camera ? distanceForFarClip(camera->getFarClipDistance()) : kNoCameraDistance;
}

void ZrvSkyBox::addToScene(Ogre::SceneNode* /*parent*/) {
  if (isInScene()) return;
  if (allFacesNamed()) {
    createCubeMaterial();
    if (cubeTexture) createSkyBox();
  }
  // Set even when a face is missing or the build failed, so that naming a face later starts a new
  // build through setFace().
  inScene = true;
}

void ZrvSkyBox::removeFromScene() {
  if (!isInScene()) return;
  hideSky();
  removeFarClipListener();
  inScene = false;
}

void ZrvSkyBox::clear() {
  // The sky leaves the scene before its texture and material are released, so the scene is not
  // left drawing with them.
  removeFromScene();
  if (cubeMapManager) cubeMapManager->releaseComponentResources(getComponentName());
  cubeTexture.reset();
  if (engine) {
    try {
      MaterialManager::releaseMaterialResource(materialName);
    } catch (...) {
      // The material may already be gone with OGRE.
    }
  }
  material.reset();
  shown = false;
  ZrvBase3D::clear();
}

void ZrvSkyBox::applyShown(bool drawn) {
  ZrvBase3D::applyShown(drawn);
  if (!drawn) {
    hideSky();
  } else if (isInScene() && cubeTexture && material && !shown) {
    // The distance is worked out afresh, because onFarClipChanged() ignores changes while the sky
    // is hidden.
    showSky(getSkyBoxDistance());
  }
}

void ZrvSkyBox::showSky(float distance) {
  if (!sceneManager) return;
  ZrvSkyBox*& owner = skyOwners()[sceneManager];
  // The previous owner is only marked as not shown. Its hideSky() would switch the scene's sky off
  // and erase the map entry that `owner` refers to.
  if (owner && owner != this) owner->shown = false;
  owner = this;
  setSceneSky(*sceneManager, true, materialName, distance);
  shown = true;
}

void ZrvSkyBox::hideSky() {
  if (!sceneManager || !shown) return;
  setSceneSky(*sceneManager, false, "", kHiddenDistance);
  shown = false;
  skyOwners().erase(sceneManager);
}

void ZrvSkyBox::onFarClipChanged(float farClip) {
  // A broken figure keeps the sky where it is.
  if (!std::isfinite(farClip) || !sceneManager || !shown) return;
  setSceneSky(*sceneManager, true, materialName, distanceForFarClip(farClip));
}

void ZrvSkyBox::addFarClipListener() {
  if (!engine || farClipListenerId >= 0) return;
  // The listener holds no strong reference, so it does not keep the sky alive, and it does nothing
  // once the sky is gone.
  std::weak_ptr<ZrvBase3D> weak = weak_from_this();
  farClipListenerId = engine->addEventListener(
      ZrvEventEnum::FarClipChanged,
      [weak](const std::shared_ptr<ZrvEvent>& event) {
        const auto farClip = std::dynamic_pointer_cast<ZrvFarClipChangedEvent>(event);
        if (!farClip) return;
        if (const auto self = std::static_pointer_cast<ZrvSkyBox>(weak.lock())) {
          self->onFarClipChanged(farClip->getFarClip());
        }
      },
      ZrvListenerMode::Always);
}

void ZrvSkyBox::removeFarClipListener() {
  if (!engine || farClipListenerId < 0) return;
  engine->removeEventListener(ZrvEventEnum::FarClipChanged, farClipListenerId);
  farClipListenerId = -1;
}

void ZrvSkyBox::createSkyBox() {
  if (!sceneManager) return;
  // A sky that is hidden when built still gets its listener and its event; applyShown() puts it on
  // the scene later.
  if (isShown()) showSky(getSkyBoxDistance());
  addFarClipListener();
  if (material) {
    Ogre::LogManager::getSingleton().logMessage("[ZrvSkyBox] createSkyBox - created skybox with material: " +
                                                materialName + " (techniques: " +
                                                std::to_string(material->getNumTechniques()) + ")");
  }
  if (engine) {
    ZrvSkyBoxEvent::TextureNames names;
    std::copy(std::begin(faces), std::end(faces), names.begin());
    engine->fireEvents(ZrvEventEnum::SkyBoxCreated,
                       std::make_shared<ZrvSkyBoxEvent>(ZrvEventEnum::SkyBoxCreated, getName(), names));
  }
}

void ZrvSkyBox::createCubeMaterial() {
  if (!cubeMapManager) cubeMapManager = std::make_shared<CubeMapManager>();
  const std::string component = getComponentName();
  // The previous build is released first. If the new one fails, cubeTexture stays null, and
  // addToScene() and applyShown() then show nothing.
  cubeMapManager->releaseComponentResources(component);
  cubeTexture.reset();
  const bool flip = engine && engine->getEnableZAxisFlip();
  cubeTexture = cubeMapManager->createFromSeparateTextures(faces[0], faces[1], faces[2], faces[3], faces[4],
                                                           faces[5], component, flip);
  if (!cubeTexture) {
    Ogre::LogManager::getSingleton().logMessage("[ZrvSkyBox] createCubeMaterial FAILED: cubeTexture is null right='" +
                                                faces[0] + "' left='" + faces[1] + "'");
    return;
  }
  auto& materials = Ogre::MaterialManager::getSingleton();
  // The new material takes the same name, and OGRE throws when a name is already in use.
  if (material) {
    materials.remove(material->getHandle());
    material.reset();
  }
  material = materials.create(materialName, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setDepthCheckEnabled(false);
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  pass->setDepthBias(0, 0);
  // The camera sits inside the cube, so its inner sides must not be culled.
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->createTextureUnitState()->setTexture(cubeTexture);
  attachPrograms(*pass);
  if (engine && engine->getMaterialManager()) engine->getMaterialManager()->registerMaterialFromPtr(materialName, true);
}

}  // namespace Zorvane3D
