// The editor as it starts with the sample game (samples/FirstGame.xml), at
// the screen size of the test's parameter, driven with real X input and
// looked at in the window's pixels.
#pragma once

#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"

#include "engine/input/ZrvInputQueue.h"
#include "testing/FileText.h"
#include "testing/XTestInput.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

class SampleGameRealInputGlTest : public EditorAgentGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  std::string startupGame() const override {
    return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  }
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorAgentGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("ball") && editor->getModelByName("toys"); }));
  }

  bool inputTaken() {
    editor->pollEvents();
    return editor->getInputQueue().empty();
  }
  // A left click with the real mouse, pressed and released in one burst,
  // until the editor has taken it.
  void clickAt(const Ogre::Vector2& at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  void clickAt(ImVec2 at) { clickAt(Ogre::Vector2(at.x, at.y)); }
  // The window as last drawn.
  Ogre::Image shot() {
    Ogre::RenderWindow& window = *editor->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // The panels drawn over the scene last frame.
  static std::vector<ImRect> panels() {
    std::vector<ImRect> rects;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && !(window->Flags & ImGuiWindowFlags_ChildWindow)) rects.push_back(window->Rect());
    }
    return rects;
  }

  XTestInput x;
};

}  // namespace Zorvane3D::Testing
