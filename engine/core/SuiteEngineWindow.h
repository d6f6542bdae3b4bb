#pragma once

#include "engine/core/SizedEngine.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>

namespace Zorvane3D::Testing {

// One engine with its window for a whole test suite (set-up is the slow
// part), closed as a host closes it. The window is small, since software GL
// pays for every pixel of every frame: the suites look at the middle of the
// view and at whole objects.
struct SuiteEngineWindow {
  static constexpr unsigned kWidth = 640;
  static constexpr unsigned kHeight = 360;

  static std::unique_ptr<SuiteEngineWindow> open(unsigned width = kWidth, unsigned height = kHeight) {
    GlTestWindow::requireDisplay();
    auto window = std::make_unique<SuiteEngineWindow>();
    window->engine = std::make_unique<SizedEngine>(static_cast<int>(width), static_cast<int>(height));
    window->engine->initApp();
    return window;
  }
  ~SuiteEngineWindow() {
    if (!engine) return;
    engine->onClose();
    engine->closeApp();
    engine.reset();
  }

  // A test's start: the camera at (0, 0, 500) facing -z (mirrored when the
  // engine flips z); the window's centre pixel in `x` and `y`.
  void startTest(int& x, int& y) const {
    engine->getCamNode()->resetOrientation();
    engine->getCamNode()->setPosition(0, 0, 500);
    x = static_cast<int>(engine->getWindow()->getWidth() / 2);
    y = static_cast<int>(engine->getWindow()->getHeight() / 2);
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<Zorvane3DEngine> engine;
};

// Tests of one suite on the shared window, each starting with the camera
// reset and the centre pixel in cx, cy.
class SuiteEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(); }
  static void TearDownTestSuite() { window.reset(); }
  void SetUp() override {
    ASSERT_TRUE(window && window->engine && window->engine->getWindow()) << "no engine window";
    engine = window->engine.get();
    window->startTest(cx, cy);
  }

  // Renders frames until a scheduled play, stop or reload has run.
  void settle() {
    const auto frames = [this](int count) {
      for (int i = 0; i < count; ++i) engine->getRoot()->renderOneFrame();
    };
    frames(3);
    for (int frame = 0; frame < 60 && engine->scriptLoadsInFlight > 0; ++frame) frames(1);
    frames(2);
  }

  static inline std::unique_ptr<SuiteEngineWindow> window;
  Zorvane3DEngine* engine = nullptr;
  int cx = 0;
  int cy = 0;
};

}  // namespace Zorvane3D::Testing
