#pragma once

// The members every camera controller's Lua type starts with, in their
// order; each call goes through the virtual table, so a derived object
// runs its override. Include in .cpp files only.

#include "engine/camera/ZrvCameraControllerBase.h"
#include "engine/script/binding/LuaBinding.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace Zorvane3D {

template <class T>
void bindCameraControllerMembers(LuaClass<T>& type) {
  type.method("init", [](T& controller) { controller.init(); })
      .method("update", [](T& controller, float seconds) { controller.update(seconds); })
      .method("clear", [](T& controller) { controller.clear(); })
      .property("name", [](const T& controller) { return controller.getName(); },
                [](T& controller, const std::string& value) { controller.setName(value); })
      .method("moveFarward", [](T& controller, float distance) { controller.moveFarward(distance); })
      .method("moveBackward", [](T& controller, float distance) { controller.moveBackward(distance); })
      .method("moveRight", [](T& controller, float distance) { controller.moveRight(distance); })
      .method("moveLeft", [](T& controller, float distance) { controller.moveLeft(distance); })
      .method("moveUp", [](T& controller, float distance) { controller.moveUp(distance); })
      .method("moveDown", [](T& controller, float distance) { controller.moveDown(distance); })
      .method("rotateX", [](T& controller, float angle) { controller.rotateX(angle); })
      .method("rotateY", [](T& controller, float angle) { controller.rotateY(angle); })
      .method("rotateZ", [](T& controller, float angle) { controller.rotateZ(angle); })
      .method("isCollidingWith",
              [](T& controller, const std::string& objectName) { return controller.isCollidingWith(objectName); });
}

// "new" with no argument (the class's default name) or a name.
template <class T>
void bindNamedFactories(LuaClass<T>& type) {
  type.factories([] { return std::make_shared<T>(); },
                 [](const std::string& name) { return std::make_shared<T>(name); });
}

// A flag written as a number, on when its nearest integer is not 0, and
// read back as a boolean.
template <class T, bool (T::*Get)() const, void (T::*Set)(int)>
void bindFlag(LuaClass<T>& type, std::string_view name) {
  type.property(
      name, [](const T& controller) { return (controller.*Get)(); },
      [](T& controller, double value) { (controller.*Set)(std::lround(value) != 0 ? 1 : 0); });
}

// The target and orbit of the hover kinds.
template <class T>
void bindOrbitMembers(LuaClass<T>& type) {
  type.property("lookAtObject", &T::getLookAtObject, &T::setLookAtObject)
      .property("distance", &T::getDistance, &T::setDistance)
      .property("panAngle", &T::getPanAngle, &T::setPanAngle)
      .property("tiltAngle", &T::getTiltAngle, &T::setTiltAngle)
      .property("minTiltAngle", &T::getMinTiltAngle, &T::setMinTiltAngle)
      .property("maxTiltAngle", &T::getMaxTiltAngle, &T::setMaxTiltAngle);
}

}  // namespace Zorvane3D
