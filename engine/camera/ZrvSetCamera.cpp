/*
 * Maps writes to members of the Lua global setCamera onto the engine camera. Position and angle
 * setters change the camera's scene node, and a position is handed on to the game's character mesh
 * as well when there is one. The lens setters change the Ogre camera itself and do nothing until
 * the engine runs. Nothing is cached here: each setter looks the engine objects up again, so a
 * setter called without them returns quietly.
 */
#include "engine/camera/ZrvSetCamera.h"

#include "engine/app/ZrvFarClipChangedEvent.h"
#include "engine/camera/ZrvCameraAccess.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/models/ZrvModel.h"
#include "engine/script/ZrvEulerHelper.h"
#include "engine/script/binding/LuaBinding.h"
#include "utils/core/ZrvAngles.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

using namespace CameraAccess;

namespace {

// Both bounds stay strictly between 0 and 180 degrees, since a perspective projection needs a
// finite, non-zero tangent of half the angle.
constexpr float kMinFov = 1.0f;
constexpr float kMaxFov = 179.0f;
// A perspective near plane must lie above zero, so a script's 0 becomes 0.01.
constexpr float kMinNear = 0.01f;
constexpr float kMinFar = 1.0f;

// The game's character stands where the camera is placed.
ZrvModel* character() {
  const auto* engine = Zorvane3DEngine::getEngine();
  const auto game = engine ? engine->getGameCameraController() : nullptr;
  return game ? game->getCharacterMesh() : nullptr;
}

// The camera, only while a game runs.
Ogre::Camera* runningCamera() {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine && engine->isRunning() ? engine->getCamera() : nullptr;
}

// At least the lower bound; a NaN counts as the lower bound.
float atLeast(float value, float lower) { return value > lower ? value : lower; }

enum class Angle { Pitch, Yaw, Roll };

// An angle that is not a finite number is ignored.
void setAngle(Angle which, float degrees) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(degrees)) return;
  float pitch = 0.0f;
  float yaw = 0.0f;
  float roll = 0.0f;
  // The node stores a quaternion, so the three angles are read back, one is replaced and the three
  // are joined again in the same YXZ order; the other two angles survive that way.
  ZrvEulerHelper::decomposeYXZ(node->getOrientation(), pitch, yaw, roll);
  switch (which) {
    case Angle::Pitch:
      // Pitch and yaw change sign on the way in while roll does not: rotationX = 10 stores a pitch
      // of -10.
      pitch = -degrees;
      break;
    case Angle::Yaw:
      yaw = -degrees;
      break;
    case Angle::Roll:
      roll = degrees;
      break;
  }
  node->setOrientation(ZrvEulerHelper::quaternionFromEulersYXZ(pitch, yaw, roll));
}

}  // namespace

void ZrvSetCamera::setX(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  position.x = value;
  node->setPosition(position);
  if (ZrvModel* model = character()) model->setX(value);
}

void ZrvSetCamera::setY(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  position.y = value;
  node->setPosition(position);
  if (ZrvModel* model = character()) model->setY(value);
}

void ZrvSetCamera::setZ(float value) {
  Ogre::SceneNode* node = camNode();
  if (!node || !std::isfinite(value)) return;
  Ogre::Vector3 position = node->getPosition();
  // The node gets the flip-adjusted z, the character below the script's own value.
  position.z = adjustZForFlip(value);
  node->setPosition(position);
  if (ZrvModel* model = character()) model->setZ(value);
}

void ZrvSetCamera::setRotationX(float degrees) { setAngle(Angle::Pitch, degrees); }
void ZrvSetCamera::setRotationY(float degrees) { setAngle(Angle::Yaw, degrees); }
void ZrvSetCamera::setRotationZ(float degrees) { setAngle(Angle::Roll, degrees); }

void ZrvSetCamera::setFov(float degrees) {
  Ogre::Camera* camera = runningCamera();
  if (!camera) return;
  // The lower bound comes first so that NaN has become 1 before std::min sees it; 200 gives 179
  // and -5 gives 1.
  const float clamped = std::min(atLeast(degrees, kMinFov), kMaxFov);
  camera->setFOVy(Ogre::Radian(clamped * kDegreesToRadians));
}

void ZrvSetCamera::setMinDistance(float distance) {
  if (Ogre::Camera* camera = runningCamera()) camera->setNearClipDistance(atLeast(distance, kMinNear));
}

void ZrvSetCamera::setMaxDistance(float distance) {
  Ogre::Camera* camera = runningCamera();
  if (!camera) return;
  const float farClip = atLeast(distance, kMinFar);
  camera->setFarClipDistance(farClip);
  // Sky boxes and shadow distances follow before the assignment returns.
  auto event = std::make_shared<ZrvFarClipChangedEvent>(ZrvEventEnum::FarClipChanged, farClip);
  // A camera from runningCamera proves the engine exists, so it is used unchecked. Listeners get
  // the bounded distance: a script's 0 arrives as 1.
  Zorvane3DEngine::getEngine()->fireEvents(ZrvEventEnum::FarClipChanged, event);
}

void ZrvSetCamera::initLua(lua_State* L) {
  // Stateless: every call reaches the live engine's camera.
  static ZrvSetCamera instance;
  using S = ZrvSetCamera;
  LuaClass<S>(L, "ZrvSetCamera")
      .writeOnly("x", &S::setX)
      .writeOnly("y", &S::setY)
      .writeOnly("z", &S::setZ)
      .writeOnly("rotationX", &S::setRotationX)
      .writeOnly("rotationY", &S::setRotationY)
      .writeOnly("rotationZ", &S::setRotationZ)
      .writeOnly("maxDistance", &S::setMaxDistance)
      .writeOnly("minDistance", &S::setMinDistance)
      .writeOnly("fov", &S::setFov)
      .writeOnly("autoMaxDistance", &S::setAutoMaxDistance);
  LuaTable::globals(L).set("setCamera", &instance);
}

}  // namespace Zorvane3D
