// The editor as it starts with a game, at the screen size of the test's
// parameter, driven with real X input and looked at in the window's pixels;
// most often with the sample game (samples/FirstGame.xml).
#pragma once

#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"
#include "editor/shell/WindowPixels.h"

#include "engine/input/ZrvInputQueue.h"
#include "testing/FileText.h"
#include "testing/XTestInput.h"

#include <imgui.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

class RealInputEditorGlTest : public EditorAgentGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorAgentGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    // The pointer starts in the window, over the scene: a burst that brings
    // it in from outside (Shift down, a click, Shift up) may reach the
    // editor with Shift let go before the click, as the window system
    // orders the events of a pointer entering the window.
    x.moveTo(GetParam().width / 2, GetParam().height * 5 / 12);
    ASSERT_TRUE(framesUntil([this] { return inputTaken() && gameShown(); }));
  }
  // Whether the game's objects the test starts from are there.
  virtual bool gameShown() = 0;

  // Whether the editor has taken all the input the window system sent.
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
  // The window as last drawn, and the panels drawn over it.
  Ogre::Image shot() { return windowShot(*editor); }
  static std::vector<ImRect> panels() { return panelsDrawn(); }

  XTestInput x;
};

class SampleGameRealInputGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return sampleGame(); }
  bool gameShown() override { return editor->getModelByName("ball") && editor->getModelByName("toys"); }

  static std::string sampleGame() {
    return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  }
};

}  // namespace Zorvane3D::Testing
