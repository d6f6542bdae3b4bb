/*
 * Turns angles or a quaternion into one direction and keeps the scene node, and through it the
 * OGRE light, aimed along it. Placing a light takes two calls, placeInScene and then
 * finishPlacing, with the second relying on what the first made. While the gizmo holds the arrow
 * the flow runs backwards: a frame listener compares the arrow with its last recorded pose and
 * copies changes into the light. For shadows, a shadowDistance above 0 tells updateLightState that
 * nothing needs setting up.
 */
#include "engine/lighting/ZrvDirectionalLightBase.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvGizmoEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "utils/core/ZrvAngles.h"
#include "utils/core/ZrvLog.h"

#include <OgreLight.h>
#include <OgreMatrix3.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

namespace {

// A gizmo turn smaller than a tenth of a degree is noise.
constexpr float kTurnThreshold = 0.0017453292f;
// In scene units, compared on each axis separately.
constexpr float kMoveThreshold = 0.001f;

// Takes the id by reference and resets it to -1, so a repeated removal does nothing and the owner
// can subscribe again later.
void removeListener(ZrvEventEnum type, int& id) {
  if (id == -1) return;
  ZrvEventManager::getInstance()->unregisterCallback(type, id);
  id = -1;
}

// Ready does not reach this point, because requestShadows returns before asking for a reason.
const char* failureReason(ShadowSetupResult result) {
  switch (result) {
    case ShadowSetupResult::NoCapability:
      return "the render system cannot render to a texture";
    case ShadowSetupResult::NoTexture:
      return "no shadow texture could be made";
    case ShadowSetupResult::NoRenderTarget:
      return "the shadow texture cannot be rendered into";
    default:
      return "OGRE refused the shadow settings";
  }
}

}  // namespace

ZrvDirectionalLightBase::~ZrvDirectionalLightBase() = default;

// The two modes start from opposite axes: angles of 0 shine along +Z, the identity quaternion
// along -Z.
Ogre::Vector3 ZrvDirectionalLightBase::getDirection() const {
  Ogre::Vector3 direction;
  if (useOrientation) {
    direction = Ogre::Quaternion(orientationW, orientationX, orientationY, orientationZ) * Ogre::Vector3::NEGATIVE_UNIT_Z;
  } else {
    Ogre::Matrix3 rx;
    Ogre::Matrix3 ry;
    Ogre::Matrix3 rz;
    rx.FromAngleAxis(Ogre::Vector3::UNIT_X, Ogre::Radian(rotationX * kDegreesToRadians));
    ry.FromAngleAxis(Ogre::Vector3::UNIT_Y, Ogre::Radian(rotationY * kDegreesToRadians));
    rz.FromAngleAxis(Ogre::Vector3::UNIT_Z, Ogre::Radian(rotationZ * kDegreesToRadians));
    // The third column is where +Z ends up, with X applied first and Z last. For X 90 and Z 90,
    // the X turn takes +Z to (0, -1, 0) and the Z turn takes that to (1, 0, 0).
    direction = (rz * ry * rx).GetColumn(2);
  }
  // The quaternion's components are stored without normalising, so the product may not have unit
  // length.
  if (direction.length() > 0.0f) direction.normalise();
  return direction;
}

void ZrvDirectionalLightBase::aimNode(const Ogre::Vector3& direction) {
  // getDirection answers in the parent's space, hence TS_PARENT. In world space a turned parent
  // would not carry the light's aim with it.
  if (node) node->setDirection(direction, Ogre::Node::TS_PARENT, Ogre::Vector3::NEGATIVE_UNIT_Z);
}

void ZrvDirectionalLightBase::updateDirection() {
  // Before placement the setters just store their values; placeInScene calls this again once the
  // node exists.
  if (!node) return;
  const Ogre::Vector3 direction = getDirection();
  aimNode(direction);
  // The arrow's shaft lies along its local +X, unlike the node, which shines along -Z.
  if (debugModel) debugModel->setOrientation(Ogre::Vector3::UNIT_X.getRotationTo(direction));
}

// The quaternion keeps its values but is ignored until one of its own setters is called.
void ZrvDirectionalLightBase::setRotationX(float value) {
  rotationX = value;
  useOrientation = false;
  updateDirection();
}

void ZrvDirectionalLightBase::setRotationY(float value) {
  rotationY = value;
  useOrientation = false;
  updateDirection();
}

void ZrvDirectionalLightBase::setRotationZ(float value) {
  rotationZ = value;
  useOrientation = false;
  updateDirection();
}

// Takes effect at once with the other three components as they stand, so setting four in a row
// passes through intermediate directions.
void ZrvDirectionalLightBase::setOrientationX(float value) {
  orientationX = value;
  useOrientation = true;
  updateDirection();
}

void ZrvDirectionalLightBase::setOrientationY(float value) {
  orientationY = value;
  useOrientation = true;
  updateDirection();
}

void ZrvDirectionalLightBase::setOrientationZ(float value) {
  orientationZ = value;
  useOrientation = true;
  updateDirection();
}

void ZrvDirectionalLightBase::setOrientationW(float value) {
  orientationW = value;
  useOrientation = true;
  updateDirection();
}

// The false returns come before the node is made, so a refused light leaves nothing behind.
// addedToScene is set later, by finishPlacing.
bool ZrvDirectionalLightBase::placeInScene(Ogre::SceneNode* parent, bool spot) {
  if (addedToScene) return false;
  if (!parent) parent = rootNode;
  if (!parent || !sceneManager) return false;
  node = parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
  node->setPosition(x, y, z);
  updateDirection();
  if (!light) {
    // OGRE refuses a second light of a name: a repeated name goes unnamed
    // in OGRE and still finds its light through the light manager.
    light = name.empty() || sceneManager->hasLight(name) ? sceneManager->createLight() : sceneManager->createLight(name);
    // Set just when the light is made; a light that already exists keeps its type.
    light->setType(spot ? Ogre::Light::LT_SPOTLIGHT : Ogre::Light::LT_DIRECTIONAL);
  }
  node->attachObject(light);
  updateLightProperties();
  if (!name.empty()) registerWithManager();
  return true;
}

// Call it only after placeInScene returned true, as it needs the OGRE light to exist.
void ZrvDirectionalLightBase::finishPlacing() {
  configureShadows();
  // The rule of updateLightState: a hidden light stays dark.
  light->setVisible(lightManager->isLightingActive() && visible == 1);
  if (gizmoEnabled == 1) createDebugModel();
  addedToScene = true;
}

void ZrvDirectionalLightBase::updateDebugModel() {
  if (!debugModel) return;
  debugModel->setX(x);
  debugModel->setY(y);
  debugModel->setZ(z);
  // The light's own direction: the arrow never disagrees with what shines.
  debugModel->setOrientation(Ogre::Vector3::UNIT_X.getRotationTo(getDirection()));
  // Records the pose just given to the arrow as the baseline, so the next sync does not take this
  // placement for a gizmo move.
  if (Ogre::SceneNode* arrowNode = debugModel->getNode()) {
    lastDebugPosition = arrowNode->getPosition();
    lastDebugOrientation = arrowNode->getOrientation();
  }
}

void ZrvDirectionalLightBase::showDebugModel() {
  if (debugModel) debugModel->setVisibility(1);
}

void ZrvDirectionalLightBase::hideDebugModel() {
  if (debugModel) debugModel->setVisibility(0);
}

void ZrvDirectionalLightBase::onGizmoAttach() {
  ZrvLightBase::onGizmoAttach();
  // A second attach while already following must not add a second frame listener, whose id would
  // replace the first.
  if (frameListenerId != -1) return;
  std::weak_ptr<ZrvLightBase> weak = weak_from_this();
  frameListenerId = ZrvEventManager::getInstance()->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [weak](const std::shared_ptr<ZrvEvent>&) {
        if (const auto self = weak.lock()) self->syncDebugModelToLight();
      },
      ZrvListenerMode::Always);
}

// The attach and detach listeners stay on the bus, so the arrow can be taken up again.
void ZrvDirectionalLightBase::onGizmoDetach() {
  ZrvLightBase::onGizmoDetach();
  removeListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
}

void ZrvDirectionalLightBase::removeDebugListeners() {
  removeListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
  removeListener(ZrvEventEnum::GizmoAttached, gizmoListenerId);
  removeListener(ZrvEventEnum::GizmoDetached, gizmoDetachListenerId);
}

void ZrvDirectionalLightBase::removeDebugModel() {
  removeDebugListeners();
  if (!debugModel) return;
  // The member is emptied first, so whatever the calls below set off in this light finds no arrow.
  // The local pointer keeps the arrow alive until the engine's map has let go of it.
  const std::shared_ptr<ZrvPointLine3D> arrow = std::move(debugModel);
  debugModel.reset();
  try {
    if (engine) engine->removeFromObjByXmlIdMap(arrow.get());
    arrow->clear();
  } catch (...) {
    // The arrow goes with the light whatever OGRE says.
  }
}

void ZrvDirectionalLightBase::syncDebugModelToLight() {
  if (!debugModel || !node) return;
  Ogre::SceneNode* arrowNode = debugModel->getNode();
  if (!arrowNode) return;
  const Ogre::Vector3 position = arrowNode->getPosition();
  const Ogre::Quaternion orientation = arrowNode->getOrientation();
  const bool moved = std::abs(lastDebugPosition.x - position.x) > kMoveThreshold ||
                     std::abs(lastDebugPosition.y - position.y) > kMoveThreshold ||
                     std::abs(lastDebugPosition.z - position.z) > kMoveThreshold;
  // The dot product is the cosine of half the angle between the two, and 2s² - 1 that of the full
  // angle. For a quarter turn s is 0.7071, the result 0 and the angle 1.5708. Squaring makes q and
  // -q, the same rotation, compare as equal.
  const float s = orientation.Dot(lastDebugOrientation);
  const bool turned = std::abs(Ogre::Math::ACos(2 * s * s - 1).valueRadians()) > kTurnThreshold;
  if (!moved && !turned) return;
  // The baseline moves only after a threshold is passed, so slow drags add up: steps of 0.0004 are
  // applied on the third frame, at 0.0012.
  lastDebugPosition = position;
  lastDebugOrientation = orientation;
  if (moved) {
    x = position.x;
    y = position.y;
    z = position.z;
    node->setPosition(position);
  }
  if (turned) {
    Ogre::Vector3 axis = orientation * Ogre::Vector3::UNIT_X;
    // The shortest turn from -Z onto the shaft, so a roll of the arrow about its own shaft is not
    // carried into the light.
    const Ogre::Quaternion aim = Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(axis);
    orientationX = aim.x;
    orientationY = aim.y;
    orientationZ = aim.z;
    orientationW = aim.w;
    // From here the quaternion sets the direction, and the angles no longer count until one is
    // set.
    useOrientation = true;
    if (axis.length() > 0.0f) axis.normalise();
    // updateDirection would also turn the arrow, which the gizmo is holding.
    aimNode(axis);
  }
  writeBackToElement(moved, turned);
}

bool ZrvDirectionalLightBase::shadowsWanted(bool active) const {
  if (castShadows == 0 || !active) return false;
  // Any value other than 0 and 1, such as the default -1, leaves the choice to the light manager's
  // record for this name.
  return castShadows == 1 || lightManager->lightNeedsShadows(name);
}

void ZrvDirectionalLightBase::takeDefaultShadowDistanceIfUnset() {
  if (shadowDistance <= 0.0f) shadowDistance = defaultShadowDistance();
}

void ZrvDirectionalLightBase::configureShadows() {
  if (!shadowsWanted(lightManager->isLightingActive())) {
    // The spot's shafts may still hold the light's shadows.
    if (light && !hasShadowRequest()) light->setCastShadows(false);
    return;
  }
  takeDefaultShadowDistanceIfUnset();
  // The result can be dropped: a failure has already been logged where due and has reset the
  // distance to 0.
  setupShadows();
}

// Reaches the cleanup at the end when lighting is off or shadows are not wanted.
void ZrvDirectionalLightBase::updateLightState(bool active) {
  if (!initialized) return;
  if (active) {
    if (light) light->setVisible(visible == 1);
    if (shadowsWanted(true)) {
      // A distance above 0 counts as already set up, so repeated updates do not file the request
      // again.
      if (shadowDistance <= 0.0f) {
        takeDefaultShadowDistanceIfUnset();
        setupShadows();
      }
      return;
    }
  } else if (light) {
    light->setVisible(false);
  }
  if (shadowDistance > 0.0f) {
    // Cleanup comes before the reset because a directional light's cleanup does nothing once the
    // distance is 0.
    cleanupOwnShadows();
    shadowDistance = 0.0f;
  }
}

bool ZrvDirectionalLightBase::requestShadows(const TextureShadowRequest& request) {
  if (!light) return false;
  std::string error;
  const ShadowSetupResult result = ZrvShadowManager::getInstance()->requestTextureShadows(this, light, request, &error);
  if (result == ShadowSetupResult::Ready) return true;
  // One bit per result value, so a new cause is still logged after another one has been. Without
  // it, retries on later state updates would repeat the line.
  const unsigned bit = 1u << static_cast<unsigned>(result);
  if ((loggedShadowFailures & bit) == 0) {
    loggedShadowFailures |= bit;
    std::string line = getDebugModelNamePrefix() + ": no shadows for " + name + ": " + failureReason(result);
    if (!error.empty()) line += ": " + error;
    ZrvLog::message(line);
  }
  return false;
}

void ZrvDirectionalLightBase::releaseShadows() { ZrvShadowManager::getInstance()->releaseTextureShadows(this); }

bool ZrvDirectionalLightBase::hasShadowRequest() const {
  return ZrvShadowManager::getInstance()->hasTextureShadowRequest(this);
}

}  // namespace Zorvane3D
