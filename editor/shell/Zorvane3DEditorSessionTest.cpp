// The editor object: one per process, and the launch session it rebuilds
// for a relaunch.
#include "editor/shell/Zorvane3DEditor.h"

#include "testing/HeadlessOgre.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Builds a new editor for each test. The start options are static and outlive that editor, so
// TearDown resets them to keep one test's launch flags out of the next. Members are built in
// declaration order, so ogre exists before the editor and is destroyed after it.
class EditorSessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZrvAppContext::startMinimized = false;
    ZrvAppContext::startMonitorIndex = 0;
  }
  HeadlessOgre ogre;
  Zorvane3DEditor editor{"Zorvane3D"};
};

using Args = std::vector<std::string>;

}  // namespace

TEST_F(EditorSessionTest, secondEditorIsRefusedAndTheFirstStays) {
  try {
    Zorvane3DEditor second("Zorvane3D");
    FAIL() << "a second editor was made";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Only one instance of Zorvane3DEditor is allowed");
  }
  // The refused constructor must leave both static pointers on the fixture's editor.
  EXPECT_EQ(Zorvane3DEditor::editorInstance, &editor);
  EXPECT_EQ(Zorvane3DEngine::getEngine(), &editor);
}

TEST_F(EditorSessionTest, projectStartsEmptyAsAProject) {
  EXPECT_EQ(editor.project.resourceId, "");
  EXPECT_EQ(editor.project.resourceType, "project");
  EXPECT_TRUE(editor.project.viewSource);
  EXPECT_FALSE(editor.project.published);
  EXPECT_TRUE(editor.sceneEditable);
}

TEST_F(EditorSessionTest, relaunchRebuildsTheSessionOptions) {
  struct Case {
    bool multi, powerSave, minimized;
    const char* powerSaveText;
    int display;
    Args expected;
  };
  // An empty, unreadable or negative timeout still keeps power save on, but the rebuilt option
  // carries no value.
  const Case cases[] = {
      {false, false, false, "", 0, {}},
      {false, true, false, "3", 2, {"--power-save=3", "--display=2"}},
      {false, true, false, "", 0, {"--power-save"}},
      {false, true, false, "soon", 0, {"--power-save"}},
      {false, true, false, "-1", 0, {"--power-save"}},
      {true, false, true, "", 1, {"--multi-session", "--minimized", "--display=1"}},
  };
  for (const Case& c : cases) {
    // The same editor serves every case, so a flag left over from the previous row would show up
    // in the next row's arguments.
    editor.setLaunchSessionFlags(c.multi, c.powerSave, c.minimized, c.powerSaveText, c.display);
    EXPECT_EQ(editor.launchSessionArgs(), c.expected) << c.powerSaveText;
  }
}

TEST_F(EditorSessionTest, launchFlagsReachTheWindowAndTheStandby) {
  editor.setLaunchSessionFlags(false, true, false, "", 0);
  EXPECT_TRUE(editor.getStandbyController().isEnabled());
  // Empty text parses to 0 minutes, yet the standby reports 120000 ms, two minutes: zero selects a
  // default timeout here rather than an immediate standby.
  EXPECT_EQ(editor.getStandbyController().getIdleTimeoutMs(), 120000);
  editor.setLaunchSessionFlags(false, true, true, "0.5", 2);
  EXPECT_TRUE(ZrvAppContext::startMinimized);
  EXPECT_EQ(ZrvAppContext::startMonitorIndex, 2);
  // Fractions of a minute count: 0.5 * 60000 = 30000 ms.
  EXPECT_EQ(editor.getStandbyController().getIdleTimeoutMs(), 30000);
  editor.setLaunchSessionFlags(false, false, false, "off", 0);
  EXPECT_FALSE(editor.getStandbyController().isEnabled());
}
