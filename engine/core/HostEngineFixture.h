#pragma once

#include "engine/core/HostEngine.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/input/ZrvMouseManager.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreFrameListener.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// A host engine under Xvfb with a home of its own, synthetic input on and a
// UI capture armed, so controls are found by label and pressed as outside
// agents press them.
template <class Engine = HostEngine>
class HostEngineTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(GlTestWindow::requireDisplay());
    engine = std::make_unique<Engine>();
    engine->initApp();
    ASSERT_NE(engine->getWindow(), nullptr);
    engine->enableInputSimulation();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    if (engine) {
      // The test's UI may refer to the test's own members.
      engine->hostUi = nullptr;
      engine->onClose();
      engine->closeApp();
    }
    engine.reset();
  }

  void frames(int count) {
    const Ogre::FrameEvent step{0.0f, 1.0f / 60.0f};
    for (int i = 0; i < count; ++i) {
      engine->frameRenderingQueued(step);
      engine->getRoot()->renderOneFrame();
    }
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

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<Engine> engine;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace Zorvane3D::Testing
