#pragma once

#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D::Testing {

// The engine in a window of a chosen size (tests and benchmarks).
class SizedEngine : public Zorvane3DEngine {
 public:
  SizedEngine(int width, int height) : Zorvane3DEngine("Zorvane3D"), width(width), height(height) {}
  bool oneTimeConfig() override {
    if (!Zorvane3DEngine::oneTimeConfig()) return false;
    setupWindowSize(width, height);
    return true;
  }

 private:
  int width;
  int height;
};

}  // namespace Zorvane3D::Testing
