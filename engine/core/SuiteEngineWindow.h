#pragma once

#include "engine/core/SizedEngine.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    EXPECT_TRUE(framesUntil([&] { frames(1); }, [this] { return engine->scriptLoadsInFlight == 0; },
                            std::chrono::seconds(30)))
        << "a load did not finish";
    frames(2);
  }
  // Renders frames until a play's load has run and the game plays.
  bool framesUntilPlaying() {
    return framesUntil([this] { engine->getRoot()->renderOneFrame(); },
                       [this] { return engine->getPlayStatus() == Playing && engine->scriptLoadsInFlight == 0; },
                       std::chrono::seconds(30));
  }

  static inline std::unique_ptr<SuiteEngineWindow> window;
  Zorvane3DEngine* engine = nullptr;
  int cx = 0;
  int cy = 0;
};

// A suite of the 3D view, each test run twice: with the camera mirrored in
// z, as the editor and the player start (its node at (0, 0, 500), so the
// user sees the scene from (0, 0, -500) looking along +z), and unmirrored
// (from (0, 0, 500) along -z). Either way the plane z = 0 shows the same
// picture, +x to the right and +y up. Instantiate with ZRV_BOTH_CAMERAS.
class CameraTableTest : public SuiteEngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    engine->setEnableZAxisFlip(mirrored() ? 1 : 0);
  }
  void TearDown() override {
    // The engine's own start.
    if (engine) engine->setEnableZAxisFlip(1);
  }

  bool mirrored() const { return GetParam(); }
  // +1, or -1 where the mirror shows the scene's right-hand side on the left.
  float handedness() const { return mirrored() ? -1.0f : 1.0f; }
  // Where the user sees the scene from, as the gizmo and the picking do.
  ZrvViewpoint view() const { return ZrvViewpoint::of(*engine->getCamera()); }
  // Puts the camera so that the user sees the scene from `eye`, upright,
  // looking at `target`, in either mode; mirrored, the picture is the
  // mirror image of the unmirrored one.
  void lookFrom(const Ogre::Vector3& eye, const Ogre::Vector3& target) {
    const Ogre::Vector3 toNode(1, 1, mirrored() ? -1.0f : 1.0f);
    const Ogre::Vector3 back = ((eye - target) * toNode).normalisedCopy();
    const Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
    engine->getCamNode()->setPosition(eye * toNode);
    engine->getCamNode()->setOrientation(Ogre::Quaternion(right, back.crossProduct(right), back));
  }
};

// The test name's part for the camera: "Mirrored" or "Unmirrored".
inline std::string cameraName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Mirrored" : "Unmirrored";
}

}  // namespace Zorvane3D::Testing

// Runs a suite of CameraTableTest with the mirrored camera the programs
// start with, and without the mirror.
#define ZRV_BOTH_CAMERAS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Camera, Suite, ::testing::Bool(), ::Zorvane3D::Testing::cameraName)
