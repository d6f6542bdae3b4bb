#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Zorvane3D::Testing {

// The whole engine in a 1920 x 1080 window under Xvfb (the X screen must be
// at least that large).
class FullHdEngine : public Zorvane3DEngine {
 public:
  FullHdEngine() : Zorvane3DEngine("Zorvane3D") {}
  bool oneTimeConfig() override {
    if (!Zorvane3DEngine::oneTimeConfig()) return false;
    setupWindowSize(1920, 1080);
    return true;
  }
};

// A full-HD engine whose game state the test sets, as play would.
class PlayableEngine : public FullHdEngine {
 public:
  void setRunning(bool value) { running = value; }
};

// The engine in a window under Xvfb, closed as a host closes it.
template <class Engine>
class WindowedEngineTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(GlTestWindow::requireDisplay());
    engine = std::make_unique<Engine>();
    engine->initApp();
    ASSERT_NE(engine->getWindow(), nullptr);
  }
  void TearDown() override {
    if (engine) {
      engine->onClose();
      engine->closeApp();
    }
    engine.reset();
  }

  void renderFrame() { engine->getRoot()->renderOneFrame(); }
  // Frames until `done` holds; false once `limit` (scaled) has passed.
  bool renderFramesUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return Testing::framesUntil([this] { renderFrame(); }, done, limit);
  }
  // Frames until a play's load has run and the game plays.
  bool framesUntilPlaying() {
    return renderFramesUntil(
        [this] { return engine->getPlayStatus() == Playing && engine->scriptLoadsInFlight == 0; });
  }
  // Every viewport of the window clears to black, for probes of what blends
  // over it.
  void clearToBlack() {
    Ogre::RenderWindow& window = *engine->getWindow();
    for (unsigned short i = 0; i < window.getNumViewports(); ++i) {
      window.getViewport(i)->setBackgroundColour(Ogre::ColourValue::Black);
    }
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<Engine> engine;
};

// The engine with the window its set-up values give.
class DefaultWindowEngine : public Zorvane3DEngine {
 public:
  DefaultWindowEngine() : Zorvane3DEngine("Zorvane3D") {}
};

class WindowedEngineTest : public WindowedEngineTestOf<FullHdEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(engine->getWindowWidth(), 1920u);
    ASSERT_EQ(engine->getWindowHeight(), 1080u);
  }
};

}  // namespace Zorvane3D::Testing
