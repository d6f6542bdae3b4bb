// The editor alone on a screen of the test parameter's size, an X server of
// the test's own, its window placed as the program places it: the 1600 x
// 900 it asks for, or, on a smaller screen, the largest 16:9 size within
// 90 % of it.
#pragma once

#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"

#include "engine/app/ZrvAppContext.h"
#include "testing/XvfbScreen.h"

namespace Zorvane3D::Testing {

class EditorOnScreenGlTest : public EditorChromeGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ready()) << "no Xvfb of " << GetParam().width << "x" << GetParam().height;
    ZrvAppContext::fitToScreen = true;
    EditorChromeGlTest::SetUp();
    ZrvAppContext::fitToScreen = false;
    if (HasFatalFailure()) return;
    ASSERT_TRUE(framesUntil([this] {
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      width = static_cast<float>(editor->getWindow()->getWidth());
      height = static_cast<float>(editor->getWindow()->getHeight());
      return width <= static_cast<float>(GetParam().width) && height <= static_cast<float>(GetParam().height) &&
             display.x == width && display.y == height;
    })) << "the window does not fit the screen";
  }
  int windowWidth() const override { return 1600; }
  int windowHeight() const override { return 900; }

  // The editor window's size.
  float width = 0.0f;
  float height = 0.0f;
  XvfbScreen screen{GetParam().width, GetParam().height, home.path()};
  ScopedEnv display{"DISPLAY", screen.display()};
};

}  // namespace Zorvane3D::Testing
