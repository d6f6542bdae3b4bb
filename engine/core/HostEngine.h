#pragma once

#include "engine/core/Zorvane3DEngine.h"

#include <functional>

namespace Zorvane3D::Testing {

// An engine that, like a host program, draws its own UI after the engine's
// 2D pass into the same ImGui frame.
class HostEngine : public Zorvane3DEngine {
 public:
  HostEngine() : Zorvane3DEngine("Zorvane3D") {}
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    Zorvane3DEngine::preViewportUpdate(event);
    if (hostUi) hostUi();
  }
  std::function<void()> hostUi;
};

}  // namespace Zorvane3D::Testing
