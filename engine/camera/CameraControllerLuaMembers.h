#pragma once

// The members every camera controller's Lua type starts with, in their
// order; each call goes through the virtual table, so a derived object
// runs its override. Include in .cpp files only.

#include "engine/camera/ZrvCameraControllerBase.h"
#include "engine/script/binding/LuaBinding.h"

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

}  // namespace Zorvane3D
