// The editor's graphics settings: opened from the Settings menu and by the
// editor, and a render system chosen there is the one the next start gets,
// also after the editor's own close saved OGRE's configuration.
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/dialogs/GraphicsSettingsTestSupport.h"
#include "editor/shell/EditorGlTestFixture.h"

#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kGraphicsTitle = "Zorvane3D \xE2\x80\x94 Rendering Setup";

class EditorGraphicsGlTest : public EditorChromeGlTest {
 protected:
  GraphicsSettingsDialog& dialog() { return *editor->allUI->graphicsSettingsDialog; }
  bool shown() {
    ImGuiWindow* window = ImGui::FindWindowByName(kGraphicsTitle);
    return window && window->WasActive;
  }

  TwoRendererCacheHome cache;
};

TEST_F(EditorGraphicsGlTest, theSettingsMenuItemAndShowGraphicsSettingsOpenTheDialog) {
  ASSERT_FALSE(dialog().isShowing());
  clickLabel("Settings");
  clickLabel("Graphics Settings...");
  EXPECT_TRUE(framesUntil([this] { return dialog().isShowing() && shown(); })) << "the dialog";
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_TRUE(shown());
  clickLabel("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !shown(); })) << "Cancel";

  editor->showGraphicsSettings();
  frames(3);
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_TRUE(shown());
}

TEST_F(EditorGraphicsGlTest, aRenderSystemChosenWithOkIsTheOneANewProcessGetsAfterTheEditorCloses) {
  editor->showGraphicsSettings();
  frames(3);
  ImGuiWindow* window = ImGui::FindWindowByName(kGraphicsTitle);
  ASSERT_NE(window, nullptr);
  const auto combo = tracker.findTarget("", ImHashStr("##rs", 0, window->ID), true, false);
  ASSERT_TRUE(combo.found && combo.visible);
  clickAt(combo.center);
  clickLabel(kGlName);
  clickLabel("OK");
  ASSERT_TRUE(framesUntil([this] { return !dialog().isShowing(); })) << "OK";
  ASSERT_EQ(editor->getRoot()->getRenderSystem()->getName(), kGl3PlusName);

  // The close saves the running render system's configuration; the choice
  // is written again after it.
  editor->onClose();
  closed = true;
  editor->closeApp();
  editor.reset();
  const RestoredConfig restored = restoreInNewProcess(cache);
  EXPECT_TRUE(restored.restored) << restored.report;
  EXPECT_EQ(restored.renderSystem, kGlName) << restored.report;
}

}  // namespace
