#pragma once

#include "engine/core/HostEngine.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/input/ZrvMouseManager.h"
#include "testing/FramesUntil.h"

#include <OgreFrameListener.h>
#include <imgui.h>

#include <chrono>
#include <functional>
#include <string>

namespace Zorvane3D::Testing {

// A host engine under Xvfb with synthetic input on and a UI capture armed,
// so controls are found by label and pressed as outside agents press them.
template <class Engine = HostEngine>
class HostEngineTestOf : public WindowedEngineTestOf<Engine> {
 protected:
  using WindowedEngineTestOf<Engine>::engine;

  void SetUp() override {
    WindowedEngineTestOf<Engine>::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    engine->enableInputSimulation();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    // The test's UI may refer to the test's own members.
    if (engine) engine->hostUi = nullptr;
    WindowedEngineTestOf<Engine>::TearDown();
  }

  // Work the test's own services do between two frames, as a host's loop
  // does.
  virtual void stepServices() {}
  void frames(int count) {
    const Ogre::FrameEvent step{0.0f, 1.0f / 60.0f};
    for (int i = 0; i < count; ++i) {
      stepServices();
      engine->frameRenderingQueued(step);
      engine->getRoot()->renderOneFrame();
    }
  }
  // Frames until `done` holds; false once `limit` (scaled) has passed.
  bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return Testing::framesUntil([this] { frames(1); }, done, limit);
  }
  // Waits for the control `label` to be drawn at one place in two frames
  // running (a menu or a dialog opens, and finds its place, in the frames
  // after what asks for it); its centre.
  bool settledAt(const std::string& label, ImVec2& centre) {
    frames(1);
    ImVec2 last(-1, -1);
    const bool still = framesUntil([&] {
      const ZrvImguiUiTracker::UiTarget found = tracker.findTarget(label, 0, false, false);
      const bool same = found.found && found.visible && found.center.x == last.x && found.center.y == last.y;
      last = found.center;
      return same;
    });
    centre = last;
    return still;
  }
  // Frames until the queued input is played, then two for the UI to answer.
  void playQueued() {
    for (int i = 0; i < 300 && engine->isSyntheticInputActive(); ++i) frames(1);
    EXPECT_FALSE(engine->isSyntheticInputActive());
    frames(2);
  }
  // A left click an agent makes: queued, then played by the engine.
  void agentClick(ImVec2 at) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticClick(static_cast<int>(at.x), static_cast<int>(at.y), OgreBites::BUTTON_LEFT,
                                            0.05f, error))
        << error;
    playQueued();
  }
  // Text an agent types: queued, then played by the engine.
  void agentType(const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticText(text, false, error)) << error;
    playQueued();
  }

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace Zorvane3D::Testing
