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

// A host in a 1280 x 720 window.
class Host720Engine : public HostEngine {
 public:
  bool oneTimeConfig() override {
    if (!HostEngine::oneTimeConfig()) return false;
    setupWindowSize(1280, 720);
    return true;
  }
};

// A host in a 1920 x 1080 window, on a touch platform while `mobile` says
// so.
class FullHdHostEngine : public HostEngine {
 public:
  bool oneTimeConfig() override {
    if (!HostEngine::oneTimeConfig()) return false;
    setupWindowSize(1920, 1080);
    return true;
  }
  bool isMobile() const override { return mobile; }
  bool mobile = false;
};

}  // namespace Zorvane3D::Testing
