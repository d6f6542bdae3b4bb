// The editor alone on a screen of the test parameter's size, an X server of
// the test's own, its window placed as the program places it: the 1600 x
// 900 it asks for, or, on a smaller screen, the largest 16:9 size within
// 90 % of it; and the same driven with real X input.
#pragma once

#include "editor/shell/EditorGlTestFixture.h"
#include "editor/shell/ScreenSizeParam.h"

#include "editor/attributes/PanelWalk.h"
#include "engine/app/ZrvAppContext.h"
#include "testing/XTestInput.h"
#include "testing/XvfbScreen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

class EditorOnScreenRealInputGlTest : public EditorOnScreenGlTest {
 protected:
  using RowItem = ZrvImguiUiTracker::ItemRecord;
  using RowItemFinder = std::function<const RowItem*(const ImGuiWindow&)>;

  void SetUp() override {
    EditorOnScreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    x.moveTo(static_cast<int>(width / 2), static_cast<int>(height * 5 / 12));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  // A left click with the real mouse, pressed and released in one burst,
  // until the editor has taken it.
  void userClickAt(ImVec2 at) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  // The editor ends and starts again on the same folders.
  void restart() {
    editor->onClose();
    editor->closeApp();
    editor.reset();
    ZrvAppContext::fitToScreen = true;
    editor = std::make_unique<TestEditor>(windowWidth(), windowHeight());
    editor->initApp();
    ZrvAppContext::fitToScreen = false;
    ASSERT_NE(editor->getWindow(), nullptr);
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
    tracker.arm();
  }
  // The item of the properties panel's rows that `find` picks, once it
  // lies wholly in their visible part at one place two frames running; the
  // wheel rolls over the rows, a notch a frame, while it lies below them.
  std::optional<RowItem> rested(const RowItemFinder& find) {
    std::optional<RowItem> last;
    std::optional<RowItem> now;
    const bool found = framesUntil([&] {
      last = now;
      now.reset();
      const ImGuiWindow* region = attributesRegion();
      if (!region) return false;
      const RowItem* record = find(*region);
      const ImRect& shown = region->InnerClipRect;
      if (record && record->rectMin.y >= shown.Min.y && record->rectMax.y <= shown.Max.y) {
        now = *record;
      } else if (region->Scroll.y < region->ScrollMax.y) {
        x.moveTo(static_cast<int>(shown.GetCenter().x), static_cast<int>(shown.GetCenter().y));
        x.click(5);
      }
      return now && last && now->rectMin.x == last->rectMin.x && now->rectMin.y == last->rectMin.y;
    });
    return found ? now : std::nullopt;
  }

  XTestInput x;
};

// The same with an agent's MCP server on the editor.
class EditorOnScreenAgentGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  void SetUp() override {
    EditorOnScreenRealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    server = std::make_unique<ZrvMcpServer>(editor.get(), nullptr);
  }
  void TearDown() override {
    server.reset();
    EditorOnScreenRealInputGlTest::TearDown();
  }
  // The tool's answer, the editor drawing frames while the agent waits.
  nlohmann::json agentCall(const std::string& name, const nlohmann::json& arguments) {
    return callToolDrawing(*server, name, arguments, [this] { frames(1); });
  }
  static std::string textOf(const nlohmann::json& result) { return result["content"][0].value("text", ""); }

  std::unique_ptr<ZrvMcpServer> server;
};

}  // namespace Zorvane3D::Testing
