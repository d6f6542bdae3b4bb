// The Lua type "ZrvGameCameraController".
#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/models/ZrvModel.h"
#include "engine/script/binding/LuaOgreLife.h"

#include <OgreSceneNode.h>

namespace Zorvane3D {

namespace {

using G = ZrvGameCameraController;

}  // namespace

// Builds the script type from this class's own getters, setters and methods, so a write from Lua
// runs the same setter as a call from C++. The names given here are what scripts use, odd
// spellings such as moveFarward included, so renaming one breaks scripts and the member list in
// the tests.
void ZrvGameCameraController::initLua(lua_State* L) {
  LuaClass<G> type(L, "ZrvGameCameraController");
  bindNamedFactories(type);
  type.method("init", &G::init)
      .method("update", &G::update)
      .method("clear", &G::clear)
      .property("name", &G::getName, &G::setName)
      .property("controllerType", &G::getControllerType, &G::setControllerType)
      .property("lookAtObject", &G::getLookAtObject, &G::setLookAtObject)
      .property("distance", &G::getDistance, &G::setDistance)
      .property("panAngle", &G::getPanAngle, &G::setPanAngle)
      .property("tiltAngle", &G::getTiltAngle, &G::setTiltAngle)
      .property("relativeX", &G::getRelativeX, &G::setRelativeX)
      .property("relativeY", &G::getRelativeY, &G::setRelativeY)
      .property("relativeZ", &G::getRelativeZ, &G::setRelativeZ);
  // Flags go through bindFlag because their getters return bool while their setters take int. A
  // script may write a number and reads back a boolean: collision = 0.6 reads true, mouseLock =
  // 0.4 reads false.
  bindFlag<G, &G::getCollision, &G::setCollision>(type, "collision");
  type.property("characterHeight", &G::getCharacterHeight, &G::setCharacterHeight)
      .property("characterWidth", &G::getCharacterWidth, &G::setCharacterWidth)
      .property("characterDepth", &G::getCharacterDepth, &G::setCharacterDepth)
      .property("collisionShape", &G::getCollisionShape, &G::setCollisionShape)
      .property("stepHeight", &G::getStepHeight, &G::setStepHeight)
      .property("pushForce", &G::getPushForce, &G::setPushForce)
      .property("walkSpeed", &G::getWalkSpeed, &G::setWalkSpeed)
      .property("strafeSpeed", &G::getStrafeSpeed, &G::setStrafeSpeed)
      .property("jumpSpeed", &G::getJumpSpeed, &G::setJumpSpeed);
  bindFlag<G, &G::getFlyMode, &G::setFlyMode>(type, "flyMode");
  type.property("stiffness", &G::getStiffness, &G::setStiffness)
      .property("damping", &G::getDamping, &G::setDamping)
      .property("mass", &G::getMass, &G::setMass);
  bindFlag<G, &G::getEnableLook, &G::setEnableLook>(type, "enableLook");
  bindFlag<G, &G::getEnableMove, &G::setEnableMove>(type, "enableMove");
  bindFlag<G, &G::getMouseLock, &G::setMouseLock>(type, "mouseLock");
  bindFlag<G, &G::getForceFullScreen, &G::setForceFullScreen>(type, "forceFullScreen");
  type.property("minTiltAngle", &G::getMinTiltAngle, &G::setMinTiltAngle)
      .property("maxTiltAngle", &G::getMaxTiltAngle, &G::setMaxTiltAngle);
  bindFlag<G, &G::getFollowMovingObjects, &G::setFollowMovingObjects>(type, "followMovingObjects");
  // characterMesh is bound to getCharacter, which returns a shared_ptr, and not to
  // getCharacterMesh with its raw pointer; it reads nil while there is no character. getPlayerNode
  // stays a method because its first call creates the node. A script that keeps that node past
  // clear holds a dead object, which bound calls refuse with an error.
  type.property("keysMode", &G::getKeysMode, &G::setKeysMode)
      .method("moveFarward", &G::moveFarward)
      .method("moveBackward", &G::moveBackward)
      .method("moveRight", &G::moveRight)
      .method("moveLeft", &G::moveLeft)
      .method("moveUp", &G::moveUp)
      .method("moveDown", &G::moveDown)
      .method("rotateX", &G::rotateX)
      .method("rotateY", &G::rotateY)
      .method("rotateZ", &G::rotateZ)
      .method("isCollidingWith", &G::isCollidingWith)
      .readOnly("characterMesh", &G::getCharacter)
      .method("getPlayerNode", &G::getPlayerNode);
}

}  // namespace Zorvane3D
