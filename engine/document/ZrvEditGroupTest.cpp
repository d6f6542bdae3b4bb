/*
 * Runs edits on a real store inside ZrvEditGroup scopes and counts the undo steps that come out.
 * The fixture seeds the history from a small document and keeps its text as start; the tests then
 * leave the scope normally, by exception or nested, and undo to compare with start.
 */
#include "engine/document/ZrvEditGroup.h"

#include "engine/document/ZrvSourceFiles.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A store with its history on and seeded; the clock stands still, so no
// edit settles into a step of its own.
class ZrvEditGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store->setClock([] { return 100.0; });
    // Loaded before resetHistory, so the history starts from this document and not from an empty
    // store.
    ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Level name="a"><Cube x="1"/></Level></Quillmoor3D>)"));
    store->setOnSnapshotApplied([this](const std::string& text) { store->updateSourceFile(text); });
    store->setHistoryEnabled(true);
    store->resetHistory();
    start = text();
  }

  // Leaves ids out and keeps GUIDs: an undo may renumber elements but must bring back the same
  // GUIDs.
  std::string text() { return store->getMainSourceFileString(false, true); }
  std::size_t steps() const { return store->getHistory().getEntryCount(); }

  // Three edits of different kinds.
  void editThreeTimes() {
    pugi::xml_node level = store->getMainSourceFile()->first_child().child("Level");
    pugi::xml_node cube = level.child("Cube");
    store->setAttribute(cube, "x", 2);
    store->setAttribute(level, "name", "b");
    store->appendChild(level, "Light");
  }

  // home stands before dataHome, which reads its path. Members die in reverse order, so the store
  // goes first and the directory last.
  TempDir home;
  ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
  HeadlessOgre ogre;
  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
  std::string start;
};

}  // namespace

TEST_F(ZrvEditGroupTest, threeEditsInsideOneGuardAreOneUndoStep) {
  {
    ZrvEditGroup group(store);
    editThreeTimes();
    store->onFrameTick();
    EXPECT_EQ(steps(), 0u) << "the open group holds the step back";
  }
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  EXPECT_EQ(steps(), 1u);
  const std::string edited = text();
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), start);
  // One undo used up the whole history; three separate steps would have left two.
  EXPECT_FALSE(store->canUndo());
  ASSERT_TRUE(store->redo());
  EXPECT_EQ(text(), edited);
}

TEST_F(ZrvEditGroupTest, aScopeLeftByAnExceptionStillClosesItsGroup) {
  EXPECT_THROW(
      {
        ZrvEditGroup group(store);
        editThreeTimes();
        throw std::runtime_error("failed half-way");
      },
      std::runtime_error);
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  EXPECT_EQ(steps(), 1u);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), start);
  EXPECT_FALSE(store->canUndo());
}

TEST_F(ZrvEditGroupTest, anInnerGuardLeavesTheStepToTheOuterOne) {
  {
    ZrvEditGroup outer(store);
    {
      ZrvEditGroup inner(store);
      editThreeTimes();
    }
    EXPECT_EQ(steps(), 0u);
    // With the inner scope closed the depth is still 1, so this edit joins the same step and the
    // single undo takes it back too.
    pugi::xml_node root = store->getMainSourceFile()->first_child();
    store->appendChild(root, "Level");
  }
  EXPECT_EQ(steps(), 1u);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), start);
}

TEST_F(ZrvEditGroupTest, aGuardWithoutAStoreDoesNothing) {
  ZrvEditGroup group(nullptr);
}
