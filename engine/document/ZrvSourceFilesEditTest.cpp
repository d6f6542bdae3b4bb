/*
 * Exercises edits, settling, grouping, holds and undo of the store through a fixture that seeds
 * history from a small document. Time is a plain variable read by the store's clock, and most
 * tests call the frame tick directly, so settling needs no real waiting. Edits go through the
 * store, ticks or flushes turn them into steps, and undo and redo come back through a loader
 * callback that rewrites the document. One test replaces the direct ticks with the engine's own
 * frame event.
 */
#include "engine/document/ZrvSourceFiles.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvFrameEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Two elements of the same name, of which only the first has a child, so lookups by name reach the
// first while moves and removals have a sibling to work with.
constexpr const char* kGame = R"(<Quillmoor3D><Level name="a"><Cube x="1"/></Level><Level name="b"/></Quillmoor3D>)";

// A store with history on and seeded, a clock the test moves by hand and the
// editor's loader of history states.
class ZrvSourceFilesEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before any edit, so every time stamp comes from the variable and none from the
    // real clock.
    store->setClock([this] { return now; });
    ASSERT_TRUE(store->addSourceFile(kGame));
    store->setOnSnapshotApplied([this](const std::string& text) {
      ++loads;
      store->updateSourceFile(text);
    });
    store->setHistoryEnabled(true);
    // Enabling alone leaves the history unseeded. This takes the loaded document as the baseline,
    // so each test starts with zero steps and the cursor at 0.
    store->resetHistory();
  }

  pugi::xml_node root() { return store->getMainSourceFile()->first_child(); }
  // Looked up anew on each call, so a check after an undo reads the document as loaded and not
  // through an old handle.
  pugi::xml_node cube() { return root().child("Level").child("Cube"); }
  std::size_t steps() const { return store->getHistory().getEntryCount(); }
  void tick(double at) {
    now = at;
    store->onFrameTick();
  }

  // The order of the members matters: the directory exists before the environment variable points
  // to it, and both exist before the store. Destruction runs in reverse, so the store goes first,
  // while its clock variable and its data directory are still there.
  TempDir home;
  ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
  HeadlessOgre ogre;
  double now = 100.0;
  int loads = 0;
  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
};

}  // namespace

TEST_F(ZrvSourceFilesEditTest, editsThatSettleForHalfASecondBecomeOneStep) {
  for (double at : {100.0, 100.1, 100.2}) {
    now = at;
    pugi::xml_node node = cube();
    store->setAttribute(node, "x", static_cast<int>(at * 10));
  }
  tick(100.3);
  // The first edit is already 0.69 seconds old, but the last one, at 100.2, only 0.49. No step
  // here shows that later edits restart the interval; at 100.7 the half second is reached.
  tick(100.69);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(store->isPendingEdit());
  tick(100.7);
  EXPECT_EQ(steps(), 1u);
  EXPECT_FALSE(store->isPendingEdit());

  ASSERT_TRUE(store->undo());
  EXPECT_STREQ(cube().attribute("x").value(), "1");
  EXPECT_EQ(loads, 1);
}

TEST_F(ZrvSourceFilesEditTest, anEditGroupCommitsWhenTheOutermostGroupCloses) {
  store->beginEditGroup();
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", 2.5f);
  store->beginEditGroup();
  store->setAttribute(node, "y", true);
  // Depth falls from 2 to 1, so the outer group stays open and nothing is committed.
  store->endEditGroup();
  EXPECT_EQ(steps(), 0u);
  tick(1000.0);
  EXPECT_EQ(steps(), 0u) << "an open group holds the settle timer";
  now = 1000.01;
  // The close commits by itself; no tick follows before the check.
  store->endEditGroup();
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  // One end too many: the depth stays at 0 instead of turning negative.
  store->endEditGroup();
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  // The float overload writes six decimals, so the text is not the shorter "2.5".
  EXPECT_STREQ(cube().attribute("x").value(), "2.500000");
  EXPECT_STREQ(cube().attribute("y").value(), "true");
}

TEST_F(ZrvSourceFilesEditTest, aHeldEditStaysOneStepThroughPausesAndSettlesOnceReleasedOrNoLongerHeld) {
  // A field typed into with long pauses, held every frame.
  for (double at : {100.0, 101.0, 102.0}) {
    store->holdPendingEdit();
    now = at;
    pugi::xml_node node = cube();
    store->setAttribute(node, "x", static_cast<int>(at));
    // Holding twice before one tick sets the same target tick, so the second call does not
    // lengthen the hold.
    store->holdPendingEdit();
    // The edit is 0.9 seconds old here, well past the interval, so only the hold keeps it from
    // becoming a step.
    tick(at + 0.9);
  }
  EXPECT_EQ(steps(), 0u) << "held: no step while the field is edited";
  store->releaseHeldEdit();
  // The release at 102.9 moves the last edit time back to 102.4, so this tick sees 0.55 seconds
  // and commits.
  tick(102.95);
  EXPECT_EQ(steps(), 1u) << "committed: the whole typing is one step at the next tick";
  ASSERT_TRUE(store->undo());
  EXPECT_STREQ(cube().attribute("x").value(), "1");

  // A hold nobody renews (the field went away) lapses after the next tick.
  pugi::xml_node node = cube();
  now = 200.0;
  store->setAttribute(node, "x", 7);
  store->holdPendingEdit();
  // A full second has passed, but this is the one tick the hold covers. The tick at 201.1 is no
  // longer covered and commits.
  tick(201.0);
  EXPECT_TRUE(store->isPendingEdit());
  tick(201.1);
  EXPECT_FALSE(store->isPendingEdit());
  // The undo above moved the cursor back to 0, and this commit brings it to 1 again.
  EXPECT_EQ(store->getHistory().getCursor(), 1u);
}

TEST_F(ZrvSourceFilesEditTest, aPendingEditCanBeUndoneAtOnce) {
  pugi::xml_node parent = root();
  store->appendChild(parent, "Light");
  // No step exists yet and the cursor is at 0; the pending edit alone makes undo available.
  EXPECT_TRUE(store->canUndo());
  EXPECT_FALSE(store->canRedo());
  ASSERT_TRUE(store->undo());
  EXPECT_FALSE(root().child("Light"));
  EXPECT_TRUE(store->canRedo());
  // The cursor is back at 0 with one entry ahead of it, which is why redo is possible and undo is
  // not.
  EXPECT_FALSE(store->canUndo());
  ASSERT_TRUE(store->redo());
  EXPECT_TRUE(root().child("Light"));
}

TEST_F(ZrvSourceFilesEditTest, onlyRealChangesMark) {
  pugi::xml_node node = cube();
  store->removeAttribute(node, "absent");
  EXPECT_FALSE(store->isPendingEdit());
  pugi::xml_node empty;
  // The exception leaves before the mark, so a failed edit does not become pending.
  EXPECT_THROW(store->setAttribute(empty, "x", "1"), std::runtime_error);
  EXPECT_FALSE(store->isPendingEdit());
  pugi::xml_node level = root().child("Level");
  EXPECT_FALSE(store->appendMove(node, level)) << "a parent cannot move into its child";
  EXPECT_FALSE(store->isPendingEdit());
  // The counter-check: removing an attribute that exists does mark.
  store->removeAttribute(node, "x");
  EXPECT_TRUE(store->isPendingEdit());
}

TEST_F(ZrvSourceFilesEditTest, copiesGetNewGuidsAndKeepTheirIds) {
  pugi::xml_node parent = root();
  pugi::xml_node source = root().child("Level");
  pugi::xml_node copy = store->appendCopy(parent, source);
  ASSERT_TRUE(copy);
  EXPECT_STRNE(copy.attribute("guidId").value(), source.attribute("guidId").value());
  EXPECT_STRNE(copy.child("Cube").attribute("guidId").value(), source.child("Cube").attribute("guidId").value());
  EXPECT_STREQ(copy.child("Cube").attribute("id").value(), source.child("Cube").attribute("id").value());
  // The new GUIDs are also registered, so a lookup by GUID finds the element in the copy and not
  // its source.
  EXPECT_EQ(store->getXmlNodeByGuid(copy.child("Cube").attribute("guidId").value()), copy.child("Cube"));
  EXPECT_TRUE(store->isPendingEdit());
  // Inserting after the source places this copy right behind it, ahead of the second level and the
  // first copy.
  pugi::xml_node second = store->insertCopyAfter(parent, source, source);
  EXPECT_EQ(second.previous_sibling(), source);
}

TEST_F(ZrvSourceFilesEditTest, aRedoWithNothingToRedoKeepsThePendingEdit) {
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "9");
  // A redo that finds no entry returns before any delivery, and delivery is what would clear the
  // pending flag.
  EXPECT_FALSE(store->redo());
  EXPECT_TRUE(store->isPendingEdit());
  tick(101.0);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(ZrvSourceFilesEditTest, loadingAHistoryStateIsNoEdit) {
  store->setOnSnapshotApplied([this](const std::string& text) {
    store->updateSourceFile(text);
    EXPECT_TRUE(store->isApplyingSnapshot());
    pugi::xml_node node = cube();
    // An edit from inside the loader. If it were marked, every undo would leave a new pending
    // change behind.
    store->setAttribute(node, "loaded", "yes");
  });
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "2");
  ASSERT_TRUE(store->undo());
  EXPECT_FALSE(store->isPendingEdit());
  EXPECT_FALSE(store->isApplyingSnapshot());
}

TEST_F(ZrvSourceFilesEditTest, aCommitWithoutChangesRecordsNothing) {
  pugi::xml_node node = cube();
  // Writes the value the attribute already has. That marks a pending change, but the commit
  // compares equal to the baseline and adds no step.
  store->setAttribute(node, "x", "1");
  store->flushHistory();
  EXPECT_FALSE(store->isPendingEdit());
  EXPECT_EQ(steps(), 0u);
}

TEST_F(ZrvSourceFilesEditTest, movesAndRemovalsUndoAndRedo) {
  // Taken with GUIDs, so the comparison after the undo also proves that elements return with their
  // old GUIDs.
  const std::string start = store->getMainSourceFileString(false, true);
  pugi::xml_node parent = root();
  pugi::xml_node first = root().first_child();
  pugi::xml_node second = first.next_sibling();
  // Puts level "b" before level "a"; the handles stay valid because pugixml moves nodes without
  // recreating them.
  store->prependMove(parent, second);
  pugi::xml_node cubeNode = cube();
  store->insertMoveAfter(parent, cubeNode, second);
  store->removeChild(parent, first);
  // All structural edits since the start become one step, so a single undo restores the first
  // text.
  store->flushHistory();
  const std::string after = store->getMainSourceFileString(false, true);
  ASSERT_NE(after, start);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(store->getMainSourceFileString(false, true), start);
  ASSERT_TRUE(store->redo());
  EXPECT_EQ(store->getMainSourceFileString(false, true), after);
}

TEST_F(ZrvSourceFilesEditTest, aFailingLoaderLeavesNoFlagSetAndTheHistoryInPlace) {
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "2");
  store->flushHistory();
  store->setOnSnapshotApplied([](const std::string&) { throw std::runtime_error("disk full"); });
  EXPECT_FALSE(store->undo());
  EXPECT_FALSE(store->isApplyingSnapshot());
  // undo() had already moved the cursor to 0 when the loader threw; the compensating redo returns
  // it to 1.
  EXPECT_EQ(store->getHistory().getCursor(), 1u);
  // The logged name is built from the operation passed to the delivery, so the message tells which
  // action failed.
  EXPECT_TRUE(ogre.log().contains("Error in ZrvSourceFiles::undo: disk full"));
}

TEST_F(ZrvSourceFilesEditTest, withHistoryOffEditsOnlyChangeTheTree) {
  store->setHistoryEnabled(false);
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "5");
  EXPECT_STREQ(cube().attribute("x").value(), "5");
  EXPECT_FALSE(store->isPendingEdit());
  EXPECT_FALSE(store->canUndo());
  EXPECT_FALSE(store->undo());
  // Groups are not counted while history is off, so switching it on later cannot start inside a
  // group that was opened before.
  store->beginEditGroup();
  EXPECT_EQ(store->getEditGroupDepth(), 0);
}

TEST_F(ZrvSourceFilesEditTest, editsBeforeSeedingBelongToTheBaseline) {
  store->setHistoryEnabled(false);
  // Off and on again gives an enabled history without a baseline, the state before a first full
  // load.
  store->setHistoryEnabled(true);
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "5");
  EXPECT_FALSE(store->isPendingEdit());
  // Seeds with x already at "5", so the earlier edit is part of the baseline and cannot be undone.
  store->commitFullLoad();
  EXPECT_TRUE(store->getHistory().isSeeded());
  EXPECT_EQ(steps(), 0u);
  EXPECT_FALSE(store->canUndo());
}

TEST_F(ZrvSourceFilesEditTest, switchingHistoryOffClearsIt) {
  pugi::xml_node node = cube();
  store->setAttribute(node, "x", "5");
  store->flushHistory();
  ASSERT_TRUE(store->canUndo());
  store->setHistoryEnabled(false);
  EXPECT_FALSE(store->canUndo());
  // The baseline goes as well, not only the steps.
  EXPECT_FALSE(store->getHistory().isSeeded());
}

TEST_F(ZrvSourceFilesEditTest, theEnginesFrameEventRunsTheSettleCheck) {
  // The listener is added at the moment history is switched on, so the fixture's earlier switch is
  // taken back before the engine exists.
  store->setHistoryEnabled(false);
  {
    Zorvane3DEngine engine("ZrvCompiler");
    engine.setupHeadless();
    auto frame = std::make_shared<ZrvFrameEvent>(ZrvEventEnum::FrameRenderingQueued);
    auto bus = ZrvEventManager::getInstance();
    // Other parts may listen to the same event, so the test compares with this state instead of
    // expecting no listeners at all.
    const bool othersListen = bus->hasListeners(ZrvEventEnum::FrameRenderingQueued);
    store->setHistoryEnabled(true);
    store->setHistoryEnabled(true);
    // One switch off has to undo both switches on; a second registration would leave a listener
    // behind.
    store->setHistoryEnabled(false);
    EXPECT_EQ(bus->hasListeners(ZrvEventEnum::FrameRenderingQueued), othersListen) << "enabling twice adds one listener";
    store->setHistoryEnabled(true);
    store->resetHistory();
    pugi::xml_node node = cube();
    store->setAttribute(node, "x", "7");
    // Moves the clock past the interval before the event, since the frame tick compares times and
    // does not wait.
    now += 1.0;
    engine.fireEvents(ZrvEventEnum::FrameRenderingQueued, frame);
    EXPECT_EQ(steps(), 1u);
    store->setHistoryEnabled(false);
    store->setHistoryEnabled(true);
    // Needed because switching off cleared the baseline; without it the next edit would not be
    // marked.
    store->resetHistory();
    store->setAttribute(node, "x", "8");
    store.reset();  // a store that goes away takes its listener with it
    now += 1.0;
    engine.fireEvents(ZrvEventEnum::FrameRenderingQueued, frame);
  }
}

TEST_F(ZrvSourceFilesEditTest, removingADeepSubtreeDoesNotOverflowTheStack) {
  pugi::xml_node parent = root();
  // Built with pugixml directly and not through the store, so only the removal is under test.
  pugi::xml_node deep = parent.append_child("Group");
  pugi::xml_node tip = deep;
  for (int depth = 0; depth < 200000; ++depth) tip = tip.append_child("Group");
  store->removeChild(parent, deep);
  EXPECT_FALSE(root().child("Group"));
  EXPECT_TRUE(root().child("Level"));
}

TEST_F(ZrvSourceFilesEditTest, removingAnElementOfAnotherParentChangesNothing) {
  pugi::xml_node level = root().child("Level");
  pugi::xml_node stranger = root().last_child();
  const std::string before = store->getMainSourceFileString(false, true);
  // The second level belongs to the root and not to the first level, so the parent check returns
  // before the index or the tree is touched.
  store->removeChild(level, stranger);
  EXPECT_EQ(store->getMainSourceFileString(false, true), before);
  EXPECT_FALSE(store->isPendingEdit());
}
