// The water's life in the scene, its settings and its scrolling.
#include "engine/environment/ZrvWater.h"

#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/CubeMapManager.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <cmath>

namespace Zorvane3D {

// The segment counts arrive unsigned and are cast because the plane primitive's constructor takes
// them as int. No OGRE object is made here; the material is first built by addToScene.
ZrvWater::ZrvWater(float width, float height, unsigned segmentsW, unsigned segmentsH)
    : ZrvPlanePrimitive(width, height, static_cast<int>(segmentsW), static_cast<int>(segmentsH), true) {
  setName("Water");
  // Each name takes its own id, so every water builds, binds fog to and releases a material of its
  // own.
  materialName = "WaterMaterial_" + ZrvBase3D::getNextId();
  cubeMapName = "WaterCubemap_" + ZrvBase3D::getNextId();
}

ZrvWater::~ZrvWater() {
  // While the engine shuts down OGRE takes the scene and its resources down
  // itself, perhaps before this object goes.
  if (isCleared() || !engine || engine != Zorvane3DEngine::getEngine() || Zorvane3DEngine::isShuttingDown()) return;
  try {
    // A virtual call made in a destructor stops at this class, so this runs ZrvWater::clear() even
    // for a derived object.
    clear();
  } catch (...) {
    // Teardown never throws.
  }
}

void ZrvWater::init() { ZrvBase3D::init(); }

void ZrvWater::addToScene(Ogre::SceneNode* parent) {
  if (isInScene()) return;
  ZrvBase3D::addToScene(parent);
  createWaterMaterial();
  if (!getLightPicker().empty() && entity) {
    if (ZrvLightManager* lights = ZrvLightManager::getInstance()) {
      entity->setLightMask(lights->getCombinedMask(getLightPicker()));
    }
  }
  // With true reflections the frame listener is needed even when auto move is off, because onFrame
  // also does the reflection upkeep.
  if (trueReflections) {
    setupFrameListener();
  } else {
    // This must follow createWaterMaterial: the faces are applied only to a material that already
    // exists. A sky box found here replaces the cube the build chose, so it wins over the
    // reflection picture on scene entry.
    setupSkyBoxListener();
    if (autoMoveWater) setupFrameListener();
  }
  updateReflectionActivity();
}

// The listeners and the material stay, so the water can be added again; only the rendering of its
// reflection is brought up to date.
void ZrvWater::removeFromScene() {
  if (!isInScene()) return;
  ZrvBase3D::removeFromScene();
  updateReflectionActivity();
}

void ZrvWater::clear() {
  if (isCleared()) return;
  // No other water ever draws this material name.
  if (!fog.empty()) ZrvFogManager::getInstance()->bindWaterToFog(materialName, "");
  removeFromScene();
  removeReflectionRenderTarget();
  if (cubeMapManager) cubeMapManager->releaseComponentResources(getComponentName());
  environmentCubeTexture.reset();
  removeSkyBoxListener();
  removeFrameListener();
  vertexParams.reset();
  fragmentParams.reset();
  try {
    MaterialManager::releaseMaterialResource(materialName);
  } catch (...) {
    // Already gone with OGRE: the material is dropped all the same.
  }
  material.reset();
  // Each release has its own try block, so a failure in the first one skips neither this one nor
  // the base clear below.
  try {
    MaterialManager::releaseMaterialResource(cubeMapName);
  } catch (...) {
    // As above.
  }
  ZrvBase3D::clear();
}

void ZrvWater::setScaleU(float value) {
  waterScaleU = value;
  updateWaterShaderParams();
}

void ZrvWater::setScaleV(float value) {
  waterScaleV = value;
  updateWaterShaderParams();
}

// Outside the scene the value is only stored by the base class; addToScene builds the material
// later.
void ZrvWater::setAlpha(float value) {
  ZrvBase3D::setAlpha(value);
  if (isInScene()) createWaterMaterial();
}

void ZrvWater::setWidth(float value) {
  ZrvPlanePrimitive::setWidth(value);
  afterMeshRebuild();
}

void ZrvWater::setHeight(float value) {
  ZrvPlanePrimitive::setHeight(value);
  afterMeshRebuild();
}

void ZrvWater::setSegmentsW(int value) {
  ZrvPlanePrimitive::setSegmentsW(value);
  afterMeshRebuild();
}

void ZrvWater::setSegmentsH(int value) {
  ZrvPlanePrimitive::setSegmentsH(value);
  afterMeshRebuild();
}

void ZrvWater::afterMeshRebuild() {
  if (material && entity) {
    entity->setMaterial(material);
    entity->setRenderQueueGroup(kRenderQueue);
  }
  updateWaterShaderParams();
}

// A default water is 100 wide with a tile size of 400 and scale 1, so it repeats 100 / 400 × 1 =
// 0.25 times. A height of 800 gives 2.
Ogre::Vector2 ZrvWater::getUvScale() {
  return {getWidth() / tileSize * waterScaleU, getHeight() / tileSize * waterScaleV};
}

void ZrvWater::setSpeed(float& speed, float value) {
  if (!std::isfinite(value)) return;
  speed = value;
  updateWaterShaderParams();
}

// The offsets accumulate: two steps of 10 at speed 0.001 move offset1.x by 0.02.
void ZrvWater::scroll(float amount) {
  offset1 += amount * Ogre::Vector2(speedX1, speedY1);
  offset2 += amount * Ogre::Vector2(speedX2, speedY2);
  updateWaterShaderParams();
}

void ZrvWater::setMoveWater(float amount) {
  if (!std::isfinite(amount)) return;
  moveWater = amount;
  // Without a material the amount is only remembered and the offsets stay put. Visibility is not
  // asked here, unlike in updateWaterAnimation, so a step also moves a hidden water.
  if (material) scroll(amount);
}

void ZrvWater::updateWaterAnimation(float delta) {
  if (!autoMoveWater || !material || !std::isfinite(delta)) return;
  if (!entityShown()) return;
  scroll(delta);
}

void ZrvWater::setAutoMoveWater(int on) {
  const bool value = on != 0;
  if (value == autoMoveWater) return;
  autoMoveWater = value;
  if (autoMoveWater) {
    setupFrameListener();
  } else if (!trueReflections) {
    // With true reflections the listener carries the reflection upkeep.
    removeFrameListener();
  }
}

void ZrvWater::setEnableAlpha(int on) {
  enableAlpha = on != 0;
  if (isInScene()) createWaterMaterial();
}

void ZrvWater::refreshMaterial() {
  if (isInScene()) createWaterMaterial();
}

void ZrvWater::setFog(std::string name) {
  fog = std::move(name);
  if (!materialName.empty()) ZrvFogManager::getInstance()->bindWaterToFog(materialName, fog);
}

void ZrvWater::setupFrameListener() {
  // An id of 0 or more means a listener is held, so repeated calls from addToScene and
  // setAutoMoveWater register just one.
  if (!engine || frameListenerId >= 0) return;
  // The callback holds a weak pointer, so it neither keeps the water alive nor touches one that
  // has gone.
  std::weak_ptr<ZrvBase3D> weak = weak_from_this();
  frameListenerId = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [weak](const std::shared_ptr<ZrvEvent>& event) {
        const auto frame = std::dynamic_pointer_cast<ZrvFrameEvent>(event);
        if (!frame) return;
        if (const auto self = std::static_pointer_cast<ZrvWater>(weak.lock())) self->onFrame(frame->getDeltaTime());
      },
      ZrvListenerMode::Always);
}

void ZrvWater::removeFrameListener() {
  if (!engine || frameListenerId < 0) return;
  engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
  frameListenerId = -1;
}

void ZrvWater::onFrame(float delta) {
  updateWaterAnimation(delta);
  if (trueReflections) reflectionUpkeep();
}

}  // namespace Zorvane3D
