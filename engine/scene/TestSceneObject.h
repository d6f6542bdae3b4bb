#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <functional>
#include <string>

namespace Zorvane3D::Testing {

// A scene object with nothing of its own: a level, and a hook that runs
// before the base clear.
class TestSceneObject : public ZrvBase3D {
 public:
  explicit TestSceneObject(std::string name, std::string objectLevel = {}) : ZrvBase3D(std::move(name)) {
    setLevel(std::move(objectLevel));
  }
  void clear() override {
    if (onClear) onClear();
    ZrvBase3D::clear();
  }

  std::function<void()> onClear;
};

}  // namespace Zorvane3D::Testing
