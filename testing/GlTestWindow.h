#pragma once

#include "testing/LogRecorder.h"

#include <OgreColourValue.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace Ogre {
class Root;
class RenderWindow;
class SceneManager;
class Camera;
class SceneNode;
class OverlaySystem;
class ImGuiOverlay;
namespace RTShader {
class ShaderGenerator;
}
}  // namespace Ogre

namespace Zorvane3D::Testing {

// A small GL3Plus window for rendering tests, under the X display that
// scripts/test starts (Xvfb with Mesa's software GL). The render system is
// chosen in code (OGRE's configuration dialog would wait for a user), the
// plug-ins and resource locations come from the plugins.cfg and
// resources.cfg beside the test program (else in the build's bin folder),
// relative locations taken from there whatever the working folder, and
// materials get their shaders
// from the run-time shader system. Throws std::runtime_error when no display
// or no GL context can be had, so a test fails at once instead of hanging.
class GlTestWindow {
 public:
  static const Ogre::ColourValue kBackground;

  explicit GlTestWindow(unsigned width = 256, unsigned height = 256);
  ~GlTestWindow();
  GlTestWindow(const GlTestWindow&) = delete;
  GlTestWindow& operator=(const GlTestWindow&) = delete;

  Ogre::Root& root() { return *root_; }
  Ogre::RenderWindow& window() { return *window_; }
  Ogre::SceneManager& sceneManager() { return *sceneManager_; }
  Ogre::Camera& camera() { return *camera_; }
  Ogre::SceneNode& cameraNode() { return *cameraNode_; }
  LogRecorder& log() { return logManager_.recorder(); }

  // OGRE's ImGui overlay, made on first use (it owns the one ImGui context).
  Ogre::ImGuiOverlay& imgui();

  // Renders one frame; `drawImGui` issues ImGui calls for this frame.
  void renderFrame(const std::function<void()>& drawImGui = {});

  // The colour of one pixel of the last frame, (0, 0) at the top left.
  Ogre::ColourValue pixel(unsigned x, unsigned y) { return pixelOf(*window_, x, y); }
  static Ogre::ColourValue pixelOf(Ogre::RenderWindow& window, unsigned x, unsigned y);

  // Throws std::runtime_error when no X display can be opened.
  static void requireDisplay();

 private:
  class ShaderResolver;
  void shutdown();

  TestLogManager logManager_;
  std::unique_ptr<Ogre::Root> root_;
  Ogre::RenderWindow* window_ = nullptr;
  Ogre::SceneManager* sceneManager_ = nullptr;
  Ogre::Camera* camera_ = nullptr;
  Ogre::SceneNode* cameraNode_ = nullptr;
  std::unique_ptr<Ogre::OverlaySystem> overlaySystem_;
  std::unique_ptr<ShaderResolver> shaderResolver_;
  Ogre::ImGuiOverlay* imgui_ = nullptr;
};

// Base of GL tests: opens the window before each test, fails it if none.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { gl_.reset(); }
  GlTestWindow& gl() { return *gl_; }

 private:
  std::unique_ptr<GlTestWindow> gl_;
};

}  // namespace Zorvane3D::Testing
