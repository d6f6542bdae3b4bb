// What the editor sees of a point light: its translucent sphere, which the
// transform gizmo can pick and move, and the light following it; and the
// light following the active camera.
#include "engine/lighting/ZrvPointLight.h"

#include "engine/app/ZrvGizmoEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/primitives/ZrvSphere.h"
#include "utils/core/ZrvLog.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <exception>

namespace Zorvane3D {

namespace {

// Moves closer than this on every axis leave the light where it is.
constexpr float kMoveTolerance = 0.001f;

// The sphere only stands in for a position: the gizmo moves it, neither
// turns nor scales it, and leaves the element to the light, which follows
// the sphere on the next frame and writes its own coordinates.
class PointLightSphere : public ZrvSphere {
 public:
  bool isRotationSupported() const override { return false; }
  bool isScaleSupported() const override { return false; }
  bool ownerWritesElement() const override { return true; }
};

}  // namespace

// Does nothing if a sphere already exists or the gizmo is off. The sphere is set up fully and
// entered in the engine's map before the listeners are added; a standard exception on the way is
// logged and not passed on.
void ZrvPointLight::createDebugModel() {
  if (!engine || !sceneManager || debugModel || gizmoEnabled == 0) return;
  if (xmlId == -1) {
    ZrvLog::message("ZrvPointLight::createDebugModel: xmlId is -1, cannot create debug model for: " + name);
    return;
  }
  try {
    debugModel = std::make_shared<PointLightSphere>();
    debugModel->setName("PointLightDebug_" + name);
    debugModel->setRadius(fallOff);
    debugModel->setX(x);
    debugModel->setY(y);
    debugModel->setZ(z);
    debugModel->setLevel(level);
    // Sharing the light's xmlId lets the attach listener below recognize a gizmo on the sphere as
    // one on this light.
    debugModel->setXmlId(xmlId);
    debugModel->setGizmoEnabled(0);
    debugModel->setCastShadowsEnable(0);
    debugModel->init();
    debugModel->addToScene(nullptr);
    debugModel->setMask(LightDebugModel);
    if (const std::shared_ptr<MaterialManager> materials = engine->getMaterialManager()) {
      debugModel->setTexture(
          materials->generateColorMaterial(Ogre::ColourValue(1.0f, 1.0f, 0.0f, 0.2f), true, false, false, false));
    }
    // The map is given a raw pointer, so removeDebugModel has to take it out before the sphere is
    // released.
    engine->addToObjByXmlIdMap(debugModel.get());
    debugModel->setBoundingBoxEnabled(false);
    // The sphere starts hidden; showDebugModel brings it into view.
    debugModel->setVisibility(0);

    // The three listeners capture this light, so their ids are kept and removeDebugModel must
    // remove them before the light is gone.
    frameListenerId = engine->addEventListener(
        ZrvEventEnum::FrameRenderingQueued, [this](const std::shared_ptr<ZrvEvent>&) { syncDebugModelToLight(); },
        ZrvListenerMode::Always);
    attachListenerId = engine->addEventListener(
        ZrvEventEnum::GizmoAttached,
        [this](const std::shared_ptr<ZrvEvent>& event) {
          const auto* gizmo = dynamic_cast<const ZrvGizmoEvent*>(event.get());
          // A gizmo attached to some other object counts as a detach for this light.
          if (gizmo && gizmo->getAttachedObj() && gizmo->getAttachedObj()->getXmlId() == xmlId) {
            onGizmoAttach();
          } else {
            onGizmoDetach();
          }
        },
        ZrvListenerMode::Always);
    // Escape and Play detach the gizmo without attaching it elsewhere.
    detachListenerId = engine->addEventListener(
        ZrvEventEnum::GizmoDetached, [this](const std::shared_ptr<ZrvEvent>&) { onGizmoDetach(); },
        ZrvListenerMode::Always);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ZrvPointLight: Failed to create debug model: ") + error.what());
  }
}

// The id is a reference and becomes -1 even if the removal throws, so a second call does nothing
// and a new listener can be added later.
void ZrvPointLight::removeListener(int& id, ZrvEventEnum type) {
  if (id == -1) return;
  try {
    if (engine) engine->removeEventListener(type, id);
  } catch (...) {
    // A bus that is gone holds no listener.
  }
  id = -1;
}

// The listeners are removed before the check for a sphere, so they go even when no sphere is left.
void ZrvPointLight::removeDebugModel() {
  removeListener(frameListenerId, ZrvEventEnum::FrameRenderingQueued);
  removeListener(attachListenerId, ZrvEventEnum::GizmoAttached);
  removeListener(detachListenerId, ZrvEventEnum::GizmoDetached);
  if (!debugModel) return;
  try {
    if (engine) engine->removeFromObjByXmlIdMap(debugModel.get());
    debugModel->clear();
  } catch (...) {
    // The sphere is dropped all the same.
  }
  debugModel.reset();
}

// Copies the light's position to the sphere. Both then agree, so the next frame's sync sees no
// move and writes nothing to the document.
void ZrvPointLight::updateDebugModel() {
  if (!debugModel) return;
  debugModel->setX(x);
  debugModel->setY(y);
  debugModel->setZ(z);
}

void ZrvPointLight::showDebugModel() {
  if (debugModel) debugModel->setVisibility(1);
}

void ZrvPointLight::hideDebugModel() {
  if (debugModel) debugModel->setVisibility(0);
}

void ZrvPointLight::syncDebugModelToLight() {
  if (!debugModel || !node) return;
  const float sphereX = debugModel->getX();
  const float sphereY = debugModel->getY();
  const float sphereZ = debugModel->getZ();
  // The comparison is with the light's stored position, not with the last frame, so slow drags add
  // up: two steps of 0.0006 on x make 0.0012 and move the light. One axis over the tolerance is
  // enough to take over all three.
  if (std::fabs(sphereX - x) <= kMoveTolerance && std::fabs(sphereY - y) <= kMoveTolerance &&
      std::fabs(sphereZ - z) <= kMoveTolerance) {
    return;
  }
  x = sphereX;
  y = sphereY;
  z = sphereZ;
  node->setPosition(x, y, z);
  pugi::xml_node element = debugModel->getXmlNode();
  // Without an element the light has still moved; only the document is left alone.
  if (!element) return;
  const std::shared_ptr<ZrvSourceFiles> document = ZrvSourceFiles::getInstance();
  for (const auto& [attribute, value] : {std::pair{"x", x}, std::pair{"y", y}, std::pair{"z", z}}) {
    // Only coordinates the element already has are rewritten; a missing one is not added.
    if (element.attribute(attribute)) document->setAttribute(element, attribute, value);
  }
}

void ZrvPointLight::setGizmoEnabled(int value) {
  gizmoEnabled = value;
  if (light && lightManager) light->setVisible(lightManager->isLightingActive() && visible == 1 && !shadowMapper);
  // Before addToScene only the flag is kept, and addToScene acts on it. Later, a value other than
  // 0 or 1 leaves the sphere as it is.
  if (!addedToScene) return;
  if (value == 1 && !debugModel) {
    createDebugModel();
  } else if (value == 0 && debugModel) {
    removeDebugModel();
  }
}

// ---- Following the camera ----

void ZrvPointLight::setAttachToCamera(int value) {
  attachToCamera = value;
  // An id of -1 means no listener yet, so setting a nonzero value twice does not make the light
  // follow twice per frame.
  if (value != 0 && cameraFollowListenerId == -1 && engine) {
    cameraFollowListenerId = engine->addEventListener(
        ZrvEventEnum::FrameRenderingQueued, [this](const std::shared_ptr<ZrvEvent>&) { update(); },
        ZrvListenerMode::GameRunning);
  } else if (value == 0 && cameraFollowListenerId != -1) {
    removeListener(cameraFollowListenerId, ZrvEventEnum::FrameRenderingQueued);
    // Following moves only the node, so x, y and z still hold the light's own position to return
    // to.
    if (addedToScene && node) node->setPosition(x, y, z);
  }
}

// Leaves x, y, z and the sphere untouched. syncDebugModelToLight compares just those, so the
// camera's path is not taken for a move and never reaches the document through it.
void ZrvPointLight::update() {
  if (attachToCamera == 0 || !addedToScene || !engine || !node) return;
  if (const Ogre::Camera* camera = engine->getCamera()) node->setPosition(ZrvViewpoint::of(*camera).eye);
}

}  // namespace Zorvane3D
