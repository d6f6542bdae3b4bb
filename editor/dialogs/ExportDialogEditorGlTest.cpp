// The export dialog inside the whole editor: Export pressed by an agent's
// synthetic input is refused by the editor's guard, the user's own click
// goes ahead.
#include "editor/dialogs/ExportDialog.h"
#include "editor/shell/EditorGlTestFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

TEST_F(EditorChromeGlTest, anExportClickOfAnAgentStartsNothingWhileTheUsersStartsTheExport) {
  ExportDialog& dialog = *editor->allUI->exportDialog;
  dialog.show(ExportService::Platform::web);
  dialog.webLocalAvailable = [] { return false; };
  std::strcpy(dialog.appName, "Demo");
  ASSERT_TRUE(framesUntil([&] { return tracker.findTarget("Export", 0, false, false).visible; }));
  frames(2);

  clickLabel("Export");
  EXPECT_TRUE(framesUntil([this] { return logged("Blocked agent-driven UI action: export the project") > 0; }));
  EXPECT_TRUE(dialog.statusText.empty());
  EXPECT_FALSE(dialog.finished);
  EXPECT_EQ(logged("Blocked agent-driven UI action: export the project"), 1u);

  userClickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return dialog.finished; })) << "the user's Export";
  EXPECT_EQ(dialog.statusText, "Please log in to export your game.");
  EXPECT_TRUE(dialog.finished);
}
