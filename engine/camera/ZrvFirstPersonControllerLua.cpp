// The Lua type "ZrvFirstPersonController".
#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/models/ZrvModel.h"

#include <cmath>
#include <memory>

namespace Zorvane3D {

namespace {

using F = ZrvFirstPersonController;

// A flag written as a number, on when its nearest integer is not 0, and
// read back as a boolean.
template <bool (F::*Get)() const, void (F::*Set)(int)>
void flag(LuaClass<F>& type, std::string_view name) {
  // Both accessors are template arguments, so the lambdas capture nothing. lround rounds to the
  // nearest integer, halves away from zero: 0.6 becomes 1 and turns the flag on, 0.4 becomes 0 and
  // turns it off, and -0.5 becomes -1, which is on again. The setter only ever receives 0 or 1.
  type.property(
      name, [](const F& controller) { return (controller.*Get)(); },
      [](F& controller, double value) { (controller.*Set)(std::lround(value) != 0 ? 1 : 0); });
}

}  // namespace

void ZrvFirstPersonController::initLua(lua_State* L) {
  LuaClass<F> type(L, "ZrvFirstPersonController");
  // Scripts can call new with no argument, which keeps the constructor's default name, or with a
  // name.
  type.factories([] { return std::make_shared<F>(); }, [](const std::string& name) { return std::make_shared<F>(name); })
      .bases<ZrvCameraControllerBase>();
  bindCameraControllerMembers(type);
  type.property("panAngle", &F::getPanAngle, &F::setPanAngle).property("tiltAngle", &F::getTiltAngle, &F::setTiltAngle);
  // Flags go through the helper because their setters take an int while their getters return a
  // bool.
  flag<&F::getCollision, &F::setCollision>(type, "collision");
  type.property("characterHeight", &F::getCharacterHeight, &F::setCharacterHeight)
      .property("characterWidth", &F::getCharacterWidth, &F::setCharacterWidth)
      .property("characterDepth", &F::getCharacterDepth, &F::setCharacterDepth)
      .property("collisionShape", &F::getCollisionShape, &F::setCollisionShape)
      .property("stepHeight", &F::getStepHeight, &F::setStepHeight)
      .property("pushForce", &F::getPushForce, &F::setPushForce)
      .property("walkSpeed", &F::getWalkSpeed, &F::setWalkSpeed)
      .property("strafeSpeed", &F::getStrafeSpeed, &F::setStrafeSpeed)
      .property("jumpSpeed", &F::getJumpSpeed, &F::setJumpSpeed);
  flag<&F::getFlyMode, &F::setFlyMode>(type, "flyMode");
  flag<&F::getEnableLook, &F::setEnableLook>(type, "enableLook");
  flag<&F::getEnableMove, &F::setEnableMove>(type, "enableMove");
  flag<&F::getMouseLock, &F::setMouseLock>(type, "mouseLock");
  flag<&F::getForceFullScreen, &F::setForceFullScreen>(type, "forceFullScreen");
  type.property("minTiltAngle", &F::getMinTiltAngle, &F::setMinTiltAngle)
      .property("maxTiltAngle", &F::getMaxTiltAngle, &F::setMaxTiltAngle);
  flag<&F::getFollowMovingObjects, &F::setFollowMovingObjects>(type, "followMovingObjects");
  // Bound to getCharacter, which returns the shared pointer; the raw pointer of getCharacterMesh
  // would dangle once the controller drops or rebuilds the character. It reads as nil while there
  // is no character.
  type.readOnly("characterMesh", &F::getCharacter);
}

}  // namespace Zorvane3D
