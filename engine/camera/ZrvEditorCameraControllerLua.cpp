// The Lua type "ZrvEditorCameraController": no constructor, the engine's
// instance is reached as engine.camera.cameraController in edit mode.
#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvFirstPersonController.h"

#include "engine/models/ZrvModel.h"
#include "engine/script/binding/LuaOgreLife.h"

#include <OgreSceneNode.h>

namespace Zorvane3D {

// The strings are the names scripts use, so renaming a C++ accessor is harmless while changing a
// string breaks existing scripts.
void ZrvEditorCameraController::initLua(lua_State* L) {
  using E = ZrvEditorCameraController;
  LuaClass<E> type(L, "ZrvEditorCameraController");
  // The flag setters take an int while their getters return a bool, so flags go through bindFlag
  // and not through property, here and below.
  bindFlag<E, &E::getEnabled, &E::setEnabled>(type, "enabled");
  bindFlag<E, &E::getPaused, &E::setPaused>(type, "paused");
  // Apart from controllerType, these setters only store a value in the preview settings; none of
  // them moves the camera by itself.
  type.property("name", &E::getName, &E::setName)
      .property("controllerType", &E::getControllerType, &E::setControllerType)
      .property("panAngle", &E::getPanAngle, &E::setPanAngle)
      .property("tiltAngle", &E::getTiltAngle, &E::setTiltAngle)
      .property("lookAtObject", &E::getLookAtObject, &E::setLookAtObject)
      .property("distance", &E::getDistance, &E::setDistance)
      .property("minTiltAngle", &E::getMinTiltAngle, &E::setMinTiltAngle)
      .property("maxTiltAngle", &E::getMaxTiltAngle, &E::setMaxTiltAngle);
  bindFlag<E, &E::getCollision, &E::setCollision>(type, "collision");
  // Size, shape and speed also reach a first-person preview that already exists, whereas
  // stepHeight and pushForce are only stored.
  type.property("characterHeight", &E::getCharacterHeight, &E::setCharacterHeight)
      .property("characterWidth", &E::getCharacterWidth, &E::setCharacterWidth)
      .property("characterDepth", &E::getCharacterDepth, &E::setCharacterDepth)
      .property("collisionShape", &E::getCollisionShape, &E::setCollisionShape)
      .property("stepHeight", &E::getStepHeight, &E::setStepHeight)
      .property("pushForce", &E::getPushForce, &E::setPushForce)
      .property("walkSpeed", &E::getWalkSpeed, &E::setWalkSpeed)
      .property("strafeSpeed", &E::getStrafeSpeed, &E::setStrafeSpeed)
      .property("jumpSpeed", &E::getJumpSpeed, &E::setJumpSpeed);
  bindFlag<E, &E::getFlyMode, &E::setFlyMode>(type, "flyMode");
  bindFlag<E, &E::getEnableLook, &E::setEnableLook>(type, "enableLook");
  bindFlag<E, &E::getEnableMove, &E::setEnableMove>(type, "enableMove");
  bindFlag<E, &E::getMouseLock, &E::setMouseLock>(type, "mouseLock");
  // This flag and the next are only stored, unlike the five flags before them, which are also
  // passed to an existing preview.
  bindFlag<E, &E::getForceFullScreen, &E::setForceFullScreen>(type, "forceFullScreen");
  bindFlag<E, &E::getFollowMovingObjects, &E::setFollowMovingObjects>(type, "followMovingObjects");
  // An untouched damping reads 4.0 here, the preview's own default.
  type.property("keysMode", &E::getKeysMode, &E::setKeysMode)
      .property("relativeX", &E::getRelativeX, &E::setRelativeX)
      .property("relativeY", &E::getRelativeY, &E::setRelativeY)
      .property("relativeZ", &E::getRelativeZ, &E::setRelativeZ)
      .property("stiffness", &E::getStiffness, &E::setStiffness)
      .property("damping", &E::getDamping, &E::setDamping)
      .property("mass", &E::getMass, &E::setMass)
      .method("getNode", &E::getNode)
      .method("getPlayerNode", &E::getPlayerNode)
      // Shared with Lua: the preview drops its character when it ends.
      .readOnly("characterMesh", [](const E& controller) {
        // The raw pointer serves only as the test: it is null unless the type is exactly
        // "firstPerson", so the preview is not dereferenced in other modes. What Lua receives
        // comes from getCharacter, and nil stands for no character.
        return controller.getCharacterMesh() ? controller.getFirstPersonPreview()->getCharacter() : nullptr;
      });
}

}  // namespace Zorvane3D
