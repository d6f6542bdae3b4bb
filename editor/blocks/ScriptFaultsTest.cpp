// The generator's faults as the editor keeps them: by GUID, replaced per
// generated scope, each said once.
#include "editor/blocks/ScriptFaults.h"

#include "engine/script/ScriptError.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zorvane3D;

namespace {

// Holds a small document and the ScriptFaults under test. Level l encloses box (c) and an unnamed
// Sphere (s); far (o) lies outside it, and the last Cube has no GUID, so scopes, fallback names
// and missing GUIDs can be tried. Nodes are handles into the document, which has to outlive the
// errors made from them.
class ScriptFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(document.load_string(R"(<Quillmoor3D guidId="r">
      <Level guidId="l" name="A"><Cube guidId="c" name="box"/><Sphere guidId="s"/></Level>
      <Cube guidId="o" name="far"/><Cube name="noGuid"/>
    </Quillmoor3D>)"));
  }
  // Gives a null node for an unknown GUID, and replaceWithin reads a null scope as the whole
  // document, so a mistyped scope would widen a test without an error.
  pugi::xml_node byGuid(const char* guid) {
    return document.find_node(
        [guid](pugi::xml_node node) { return std::string(node.attribute("guidId").value()) == guid; });
  }
  ScriptError error(const char* guid, const char* message, const char* attribute = "") {
    pugi::xml_node node = byGuid(guid);
    ScriptError made(node, message);
    made.attribute = attribute;
    return made;
  }
  // Taking the faults marks them said, so a second call shows only what came since. Sorted because
  // the maps have no order; an empty attribute gives "Sphere.: boom".
  std::vector<std::string> unsaid() {
    std::vector<std::string> texts;
    for (const ScriptFaults::Fault& fault : faults.takeUnsaid()) {
      texts.push_back(fault.elementName + "." + fault.attribute + ": " + fault.message);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  pugi::xml_document document;
  ScriptFaults faults;
};

}  // namespace

TEST_F(ScriptFaultsTest, aWholeDocumentReplacesEveryFaultAndAnElementsFirstErrorIsItsFault) {
  faults.replaceWithin(document.document_element(),
                       {error("c", "malformed number near '20.00x'", "x"), error("c", "later"), error("s", "boom")});
  // Whitespace between elements is dropped by the default parse, so the last child is the Cube
  // without a GUID.
  pugi::xml_node noGuid = document.document_element().last_child();
  faults.replaceWithin(noGuid, {ScriptError(noGuid, "left out")});
  ASSERT_NE(faults.find(byGuid("c")), nullptr);
  EXPECT_EQ(faults.find(byGuid("c"))->attribute, "x");
  // Capitals sort before small letters, so Sphere comes first. The second error of c is absent.
  EXPECT_EQ(unsaid(), (std::vector<std::string>{"Sphere.: boom", "box.x: malformed number near '20.00x'"}));
  EXPECT_EQ(faults.find(noGuid), nullptr);
  faults.replaceWithin(document.document_element(), {error("o", "bad")});
  EXPECT_EQ(faults.find(byGuid("c")), nullptr);
  EXPECT_EQ(faults.size(), 1u);
}

TEST_F(ScriptFaultsTest, oneElementReplacesOnlyItsSubtreeAndAFaultIsSaidOncePerChange) {
  faults.replaceWithin(document.document_element(), {error("c", "one", "x"), error("o", "far off")});
  EXPECT_EQ(unsaid().size(), 2u);
  // The same faults generated again are not said again.
  faults.replaceWithin(byGuid("l"), {error("c", "one", "x")});
  EXPECT_EQ(unsaid(), std::vector<std::string>{});
  faults.replaceWithin(byGuid("l"), {error("c", "two", "x")});
  EXPECT_EQ(unsaid(), std::vector<std::string>{"box.x: two"}) << "another message";
  // An empty list still clears the scope: c lies under l and goes, o does not.
  faults.replaceWithin(byGuid("l"), {});
  EXPECT_EQ(faults.find(byGuid("c")), nullptr) << "mended";
  ASSERT_NE(faults.find(byGuid("o")), nullptr) << "outside the scope";
  // The text matches the last one said, but its entry was dropped in between, so nothing marks it
  // as said.
  faults.replaceWithin(byGuid("c"), {error("c", "two", "x")});
  EXPECT_EQ(unsaid(), std::vector<std::string>{"box.x: two"}) << "gone and back";
}

TEST_F(ScriptFaultsTest, aRunTimeFaultOutlivesGenerationsUntilAnEditAroundItOrTheNextPlay) {
  faults.addRunFault(byGuid("c"), "bad argument #5 to 'PlayAnimation'");
  faults.addRunFault(byGuid("c"), "later");
  // Without a GUID it cannot be kept in the map, so it joins the unplaced errors and is said under
  // the element's name.
  faults.addRunFault(document.document_element().last_child(), "from no GUID");
  faults.addUnplaced("script loop 'loop3'", "boom");
  EXPECT_EQ(unsaid(), (std::vector<std::string>{"box.: bad argument #5 to 'PlayAnimation'", "noGuid.: from no GUID",
                                                "script loop 'loop3'.: boom"}));
  // Met again by the next run (the edit view's, after Stop): not said again.
  faults.addRunFault(byGuid("c"), "bad argument #5 to 'PlayAnimation'");
  EXPECT_EQ(unsaid(), std::vector<std::string>{});

  faults.replaceWithin(document.document_element(), {});
  ASSERT_NE(faults.find(byGuid("c")), nullptr) << "a generation leaves it";
  // Now c has an entry in both maps; find looks at the generation's first.
  faults.replaceWithin(byGuid("c"), {error("c", "left out", "x")});
  EXPECT_EQ(faults.find(byGuid("c"))->message, "left out") << "code left out does not run";
  // Only the generation's entry goes, which uncovers the run fault kept underneath.
  faults.replaceWithin(byGuid("c"), {});
  EXPECT_EQ(faults.find(byGuid("c"))->message, "bad argument #5 to 'PlayAnimation'");
  faults.forgetRunFault(byGuid("o"));
  ASSERT_NE(faults.find(byGuid("c")), nullptr) << "another element's";
  faults.forgetRunFault(byGuid("l"));
  ASSERT_NE(faults.find(byGuid("c")), nullptr) << "the one around it";
  faults.forgetRunFault(byGuid("c"));
  EXPECT_EQ(faults.find(byGuid("c")), nullptr);

  faults.addRunFault(byGuid("s"), "boom");
  faults.clearRunFaults();
  EXPECT_EQ(faults.size(), 0u);
  // Messages 0 to 31 fill the queue and the other 68 are dropped.
  for (int i = 0; i < 100; ++i) faults.addUnplaced("handler", std::to_string(i));
  EXPECT_EQ(faults.takeUnsaid().size(), 32u) << "at most 32 wait";
}

TEST_F(ScriptFaultsTest, aFailureGoesWhenItsRunEndsAndOneSaidThenIsNotSaidAgainByTheNextRun) {
  faults.addRunFault(byGuid("c"), "bad argument");
  faults.addFailure(byGuid("o"), "cannot read the picture 'a.png': not found");
  EXPECT_EQ(unsaid().size(), 2u);
  faults.clearFailures();
  ASSERT_NE(faults.find(byGuid("c")), nullptr) << "a script's error is kept through the run's end";
  EXPECT_EQ(faults.find(byGuid("o")), nullptr) << "the run that failed is over";
  // The next run's object fails again: marked, not said again.
  faults.addFailure(byGuid("o"), "cannot read the picture 'a.png': not found");
  ASSERT_NE(faults.find(byGuid("o")), nullptr);
  EXPECT_EQ(unsaid(), std::vector<std::string>{});
  faults.clearFailures();
  // Another picture makes another message, so it counts as new even though the element failed in
  // the run before.
  faults.addFailure(byGuid("o"), "cannot read the picture 'b.png': not found");
  EXPECT_EQ(unsaid(), std::vector<std::string>{"far.: cannot read the picture 'b.png': not found"}) << "another file";
  // A run that did not fail leaves nothing to remember.
  faults.clearFailures();
  // The first clear ends the run that failed on b.png, the second a run without failures, so the
  // same message may be said once more.
  faults.clearFailures();
  faults.addFailure(byGuid("o"), "cannot read the picture 'b.png': not found");
  EXPECT_EQ(unsaid().size(), 1u) << "it failed again after a run that built it well";
}
