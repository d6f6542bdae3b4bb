// Tests: the editor as it starts with the sample game, in a window of the
// test's screen size, driven with real X input as a user drives it.
#pragma once

#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"

#include "engine/input/ZrvInputQueue.h"
#include "testing/FileText.h"
#include "testing/XTestInput.h"

#include <filesystem>
#include <string>

namespace Zorvane3D::Testing {

class SampleGameRealInputGlTest : public EditorAgentGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  std::string startupGame() const override { return sampleGame(); }
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  void SetUp() override {
    EditorAgentGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
  }

  static std::string sampleGame() {
    return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  }
  // Whether the editor has taken all the input the window system sent.
  bool inputTaken() {
    editor->pollEvents();
    return editor->getInputQueue().empty();
  }

  XTestInput x;
};

}  // namespace Zorvane3D::Testing
