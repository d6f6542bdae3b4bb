/*
 * Plays the part of an editor: a live document is changed through pugixml handles, committed, and
 * stepped back and forth. undo and redo return text and do not touch the live document, so tests
 * that go on editing load that text first, which keeps it equal to the history's private copy.
 * States are compared in canonical form, while exact text is checked where the declaration
 * matters.
 */
#include "engine/document/ZrvXmlHistory.h"

#include "engine/document/XmlCanonical.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Zorvane3D;

namespace {

// Gives the tests an attribute to change, two siblings to reorder and an empty second level to
// move things into.
constexpr const char* kStart =
    R"(<Quillmoor3D guidId="r"><Level guidId="l1"><Cube guidId="c1" x="1"/><Cube guidId="c2"/></Level><Level guidId="l2"/></Quillmoor3D>)";

class ZrvXmlHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { load(kStart); }

  // Loading destroys the old tree and with it each node handle taken from it, which is why root
  // and byGuid look their nodes up on every call.
  void load(const std::string& text) { ASSERT_TRUE(live.load_string(text.c_str())) << text; }
  pugi::xml_node root() { return live.first_child(); }
  pugi::xml_node byGuid(const char* guid) {
    return root().find_node([&](pugi::xml_node n) { return std::string(n.attribute("guidId").value()) == guid; });
  }
  std::string text(const std::string& xml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str()));
    return XmlCanonical::of(document.first_child());
  }
  std::string liveText() { return XmlCanonical::of(root()); }

  // One numbered step: the attribute `step` of c2 takes the value.
  void step(int value) {
    // Removed first because append_attribute does not look for an existing name and would leave
    // two `step` attributes on the element.
    byGuid("c2").remove_attribute("step");
    byGuid("c2").append_attribute("step").set_value(value);
    ASSERT_TRUE(history.commit(root()));
  }

  pugi::xml_document live;
  ZrvXmlHistory history;
};

}  // namespace

// The second commit shows that the first one did store a baseline: the change of `x` from 1 to 2
// is found against it and becomes the first entry.
TEST_F(ZrvXmlHistoryTest, theFirstCommitOnlySeeds) {
  EXPECT_FALSE(history.commit(root()));
  EXPECT_TRUE(history.isSeeded());
  EXPECT_EQ(history.getEntryCount(), 0u);
  byGuid("c1").attribute("x").set_value("2");
  EXPECT_TRUE(history.commit(root()));
  EXPECT_EQ(history.getEntryCount(), 1u);
  EXPECT_EQ(history.getCursor(), 1u);
}

TEST_F(ZrvXmlHistoryTest, idsAndAiMarksAloneRecordNothingAndKeepTheRedoTail) {
  history.seedBaseline(root());
  step(1);
  std::string xml;
  ASSERT_TRUE(history.undo(xml));
  // The live document still has `step` set to 1 and must return to the undone state, or the commit
  // below would find that difference and record it.
  load(xml);
  byGuid("c1").append_attribute("id").set_value(5);
  byGuid("c2").append_attribute("_aiChange").set_value("modified");
  EXPECT_FALSE(history.commit(root()));
  // Succeeds just when the refused commit left the entry after the cursor in place.
  EXPECT_TRUE(history.redo(xml));
}

TEST_F(ZrvXmlHistoryTest, undoAndRedoHandBackWholeDocuments) {
  const std::string start = liveText();
  history.seedBaseline(root());
  // A removal in one level and an insertion in another are committed together, so a single undo
  // has to reverse both.
  byGuid("l1").remove_child(byGuid("c1"));
  byGuid("l2").append_child("Sphere").append_attribute("guidId").set_value("s");
  ASSERT_TRUE(history.commit(root()));
  const std::string after = liveText();

  std::string xml;
  ASSERT_TRUE(history.undo(xml));
  // Searching backwards from position 0 can match at the start alone, so this checks the prefix:
  // declaration and root element with no line break between them.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?><Quillmoor3D", 0), 0u) << xml;
  EXPECT_EQ(text(xml), start);
  ASSERT_TRUE(history.redo(xml));
  EXPECT_EQ(text(xml), after);
  EXPECT_EQ(history.currentXml(), xml);
}

TEST_F(ZrvXmlHistoryTest, aNewStepDiscardsTheUndoneOnes) {
  history.seedBaseline(root());
  step(1);
  step(2);
  step(3);
  std::string xml;
  ASSERT_TRUE(history.undo(xml));
  ASSERT_TRUE(history.undo(xml));
  // Two undos from three steps leave the cursor at 1 and the copy at value 1. After this load the
  // live document agrees, and step 4 replaces steps 2 and 3, giving two entries.
  load(xml);
  step(4);
  EXPECT_EQ(history.getEntryCount(), 2u);
  EXPECT_EQ(history.getCursor(), 2u);
  EXPECT_FALSE(history.redo(xml));
}

TEST_F(ZrvXmlHistoryTest, aHundredAndOneStepsKeepTheNewestHundred) {
  history.seedBaseline(root());
  // A hundred entries are exactly at the limit, so nothing is dropped until the next one.
  for (int i = 1; i <= 100; ++i) step(i);
  EXPECT_EQ(history.getDroppedSteps(), 0u);
  step(101);
  EXPECT_EQ(history.getEntryCount(), 100u);
  EXPECT_EQ(history.getCursor(), 100u);
  EXPECT_EQ(history.getDroppedSteps(), 1u) << "the count tells a caller the history was cut";
  std::string xml;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(history.undo(xml));
  EXPECT_FALSE(history.undo(xml));
  load(xml);
  // Step 1 was the entry dropped, so its result is the oldest state that can still be reached; the
  // baseline without the attribute is gone.
  EXPECT_STREQ(byGuid("c2").attribute("step").value(), "1");
}

TEST_F(ZrvXmlHistoryTest, theNewestStepSurvivesTheByteBudget) {
  history.seedBaseline(root());
  step(1);
  // The value has 9,437,184 bytes against a budget of 8,388,608. Trimming drops step 1, which
  // brings the cursor to 1, and stops there with the total still too high.
  byGuid("c1").append_attribute("big").set_value(std::string(9 * 1024 * 1024, 'x').c_str());
  ASSERT_TRUE(history.commit(root()));
  EXPECT_EQ(history.getEntryCount(), 1u);
  EXPECT_EQ(history.getCursor(), 1u);
  EXPECT_GT(history.getTotalBytes(), ZrvXmlHistory::kByteBudget);
  EXPECT_EQ(history.getDroppedSteps(), 1u);
  history.clear();
  EXPECT_EQ(history.getDroppedSteps(), 1u) << "a fresh start keeps the count";
}

TEST_F(ZrvXmlHistoryTest, estimatesCountTwoHundredBytesPerOperationPlusTexts) {
  EXPECT_EQ(ZrvXmlHistory::estimateBytes({XmlMerge::UserOp{}}), 200u);
  XmlMerge::UserOp op;
  op.guid = "abc";
  op.xml = "<A/>";
  // 200 for each of the two operations, plus 3 for the GUID and 4 for the element text.
  EXPECT_EQ(ZrvXmlHistory::estimateBytes({op, XmlMerge::UserOp{}}), 407u);
}

TEST_F(ZrvXmlHistoryTest, nothingToStepLeavesTheStringAlone) {
  std::string xml = "untouched";
  // Nothing has been seeded yet; the calls after seeding cover the other case, a baseline without
  // steps.
  EXPECT_FALSE(history.undo(xml));
  history.seedBaseline(root());
  EXPECT_FALSE(history.undo(xml));
  EXPECT_FALSE(history.redo(xml));
  EXPECT_EQ(xml, "untouched");
}

TEST_F(ZrvXmlHistoryTest, anUnseededCopyIsTheDeclarationAlone) {
  // pugixml writes a default declaration when a saved document has none of its own, so even an
  // empty copy gives this text.
  EXPECT_EQ(history.currentXml(), "<?xml version=\"1.0\"?>");
}

TEST_F(ZrvXmlHistoryTest, aNullBaselineRecordsTheWholeDocumentAsOneStep) {
  history.seedBaseline(pugi::xml_node());
  EXPECT_TRUE(history.isSeeded());
  // A null baseline still counts as seeded. This commit therefore compares the document with an
  // empty copy and records it, where an unseeded history would just take it over.
  ASSERT_TRUE(history.commit(root()));
  std::string xml;
  ASSERT_TRUE(history.undo(xml));
  EXPECT_EQ(xml, "<?xml version=\"1.0\"?>");
  ASSERT_TRUE(history.redo(xml));
  EXPECT_EQ(text(xml), liveText());
}

TEST_F(ZrvXmlHistoryTest, reshapingStepsUndoAndRedoExactly) {
  // Each of these loses elements or order when replayed naively as
  // operations: a parent and its child swapped, a subtree moved under its
  // former child, several new siblings in a row, siblings reversed, a new
  // group around an existing element, and a project GUID replaced together
  // with a root setting.
  const char* reshaped[] = {
      R"(<Quillmoor3D guidId="r"><Cube guidId="c1" x="1"><Level guidId="l1"><Cube guidId="c2"/></Level></Cube><Level guidId="l2"/></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l2"><Level guidId="l1"><Cube guidId="c1" x="1"/><Cube guidId="c2"/></Level></Level></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l1"><Cube guidId="c1" x="1"/><A guidId="a"/><B guidId="b"/><C guidId="c"/><Cube guidId="c2"/></Level><Level guidId="l2"/></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l2"/><Level guidId="l1"><Cube guidId="c2"/><Cube guidId="c1" x="1"/></Level></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l1"><Cube guidId="c1" x="1"/><Group guidId="g"><Cube guidId="c2"/></Group></Level><Level guidId="l2"/></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="new" gravity="2"><Level guidId="l1"><Cube guidId="c1" x="1"/><Cube guidId="c2"/></Level><Level guidId="l2"/></Quillmoor3D>)",
  };
  for (const char* target : reshaped) {
    load(kStart);
    const std::string before = liveText();
    // Seeding clears the entries of the previous shape, so each target is one step away from the
    // same start and a failure points to that shape alone.
    history.seedBaseline(root());
    load(target);
    const std::string after = liveText();
    ASSERT_TRUE(history.commit(root())) << target;
    std::string xml;
    ASSERT_TRUE(history.undo(xml));
    EXPECT_EQ(text(xml), before) << target;
    // Redo is checked as well because each direction has its own operations and its own fallback
    // state; one can replay while the other needs the whole document.
    ASSERT_TRUE(history.redo(xml));
    EXPECT_EQ(text(xml), after) << target;
  }
}
