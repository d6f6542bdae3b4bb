/*
 * Checks XmlMerge from both ends: computeUserDiff turns two trees into a list of operations, and
 * applyUserOp, applyUserOps and appendUserAdds play such lists back. Trees are written as XML
 * literals, parsed by Doc and compared as compact text, while operation lists are compared through
 * describe. The replay tests join the halves by applying a diff to its own base and expecting the
 * current tree. The others pin down the order of operations, where anchors place nodes, the exact
 * error texts and that a refused operation changes nothing.
 */
#include "utils/ai/XmlMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace Zorvane3D;
using Op = XmlMerge::UserOp;

namespace {

// Owns the parsed document, so handles from root() are valid only while the Doc lives. root() is
// the first top-level node, not the document node.
struct Doc {
  explicit Doc(const std::string& text) {
    EXPECT_TRUE(document.load_string(text.c_str())) << text;
  }
  pugi::xml_node root() const { return document.first_child(); }
  std::string text() const {
    std::ostringstream out;
    // Raw output without a declaration adds no layout of its own, so two trees can be compared as
    // strings, attribute order included.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }
  pugi::xml_document document;
};

// Takes the fields in the order describe prints them, so a call and its expected text line up.
Op makeOp(Op::Type type, std::string guid, std::string parentGuid = {}, std::string afterGuid = {},
          std::string attr = {}, std::string value = {}, std::string xml = {}) {
  Op op;
  op.type = type;
  op.guid = std::move(guid);
  op.parentGuid = std::move(parentGuid);
  op.afterGuid = std::move(afterGuid);
  op.attr = std::move(attr);
  op.value = std::move(value);
  op.xml = std::move(xml);
  return op;
}

// Writes one operation per parenthesis with empty fields left blank: setting y to 3 on a gives
// "setAttr(a,,,y,3,);".
std::string describe(const std::vector<Op>& ops) {
  std::string text;
  for (const Op& op : ops) {
    // Indexed by the enum value, so the names must follow the order of UserOp's types, and only
    // those five types may be passed.
    static const char* names[] = {"add", "delete", "setAttr", "removeAttr", "move"};
    text += std::string(names[op.type]) + "(" + op.guid + "," + op.parentGuid + "," + op.afterGuid + "," +
            op.attr + "," + op.value + "," + op.xml + ");";
  }
  return text;
}

// l1 holds c1 then c2 and l2 is empty, which leaves room for reordering, changing parents and
// inserting into an empty element.
constexpr const char* kBase =
    R"(<Quillmoor3D guidId="r"><Level guidId="l1" name="a"><Cube guidId="c1" x="1"/><Cube guidId="c2"/></Level><Level guidId="l2"/></Quillmoor3D>)";

}  // namespace

// The trees come from separate documents, so they can only match by content, not by node handle.
TEST(XmlMergeDiff, equalTreesGiveNothingWithOrWithoutMoves) {
  Doc a(kBase), b(kBase);
  EXPECT_TRUE(XmlMerge::computeUserDiff(a.root(), b.root(), true).empty());
  EXPECT_TRUE(XmlMerge::computeUserDiff(a.root(), b.root(), false).empty());
}

// id and _aiChange differ and x and y swap places, yet only y, z and gone are reported: sets in
// the current element's attribute order, then removals.
TEST(XmlMergeDiff, attributeChangesIgnoreIdAndAiChangeAndOrder) {
  Doc base(R"(<R guidId="r"><A guidId="a" id="1" x="1" y="2" gone="g" _aiChange="old"/></R>)");
  Doc current(R"(<R guidId="r"><A guidId="a" id="7" y="3" x="1" z="new" _aiChange="new"/></R>)");
  EXPECT_EQ(describe(XmlMerge::computeUserDiff(base.root(), current.root(), true)),
            "setAttr(a,,,y,3,);setAttr(a,,,z,new,);removeAttr(a,,,gone,,);");
}

// N carries M inside its xml and the deletion of a covers b, so neither M nor b gets an operation
// of its own. Parsing drops the whitespace around M, hence the compact text. The add comes before
// the delete.
TEST(XmlMergeDiff, addedAndDeletedSubtreesAreSingleOperations) {
  Doc base(R"(<R guidId="r"><A guidId="a"><B guidId="b"/></A><C guidId="c"/></R>)");
  Doc current(R"(<R guidId="r"><C guidId="c"/><N guidId="n" k="v">
      <M guidId="m"/>
    </N></R>)");
  EXPECT_EQ(describe(XmlMerge::computeUserDiff(base.root(), current.root(), false)),
            R"(add(,r,c,,,<N guidId="n" k="v"><M guidId="m"/></N>);delete(a,,,,,);)");
}

TEST(XmlMergeDiff, unchangedChildrenWithoutGuidAreNotAddedAgain) {
  Doc base(R"(<R guidId="r"><Code guidId="c">print(1)</Code><Plain/></R>)");
  Doc same(R"(<R guidId="r"><Code guidId="c">print(1)</Code><Plain/></R>)");
  EXPECT_TRUE(XmlMerge::computeUserDiff(base.root(), same.root(), true).empty());

  // Nodes without a guid are matched by content: the new text counts as an add, and of the two
  // Plain elements one is already in the base, so one add remains. Its anchor is c, because the
  // Plain before it has no guid to name.
  Doc changed(R"(<R guidId="r"><Code guidId="c">print(2)</Code><Plain/><Plain/></R>)");
  EXPECT_EQ(describe(XmlMerge::computeUserDiff(base.root(), changed.root(), true)),
            "add(,c,,,,print(2));add(,r,c,,,<Plain/>);");
  // A base child without guid is never reported as deleted.
  EXPECT_TRUE(XmlMerge::computeUserDiff(changed.root(), same.root(), false).size() == 1);
}

// With moves off, c1 under a new parent yields nothing at all: its guid is in both trees, so it is
// neither added nor deleted.
TEST(XmlMergeDiff, movesAreReportedOnlyWhenAsked) {
  Doc base(kBase);
  Doc current(
      R"(<Quillmoor3D guidId="r"><Level guidId="l1" name="a"><Cube guidId="c2"/></Level><Level guidId="l2"><Cube guidId="c1" x="1"/></Level></Quillmoor3D>)");
  EXPECT_TRUE(XmlMerge::computeUserDiff(base.root(), current.root(), false).empty());
  // c1 changed parent; c2 lost its preceding sibling. In the current
  // tree's order, c2 (in l1) first.
  EXPECT_EQ(describe(XmlMerge::computeUserDiff(base.root(), current.root(), true)),
            "move(c2,l1,,,,);move(c1,l2,,,,);");
}

// c now follows x instead of b, but only because b was deleted and x added, so c itself is not
// reported as moved.
TEST(XmlMergeDiff, addingOrDeletingSiblingsAloneMovesNothing) {
  Doc base(R"(<R guidId="r"><A guidId="a"/><B guidId="b"/><C guidId="c"/></R>)");
  Doc current(R"(<R guidId="r"><A guidId="a"/><X guidId="x"/><C guidId="c"/></R>)");
  EXPECT_EQ(describe(XmlMerge::computeUserDiff(base.root(), current.root(), true)),
            R"(add(,r,a,,,<X guidId="x"/>);delete(b,,,,,);)");
}

// The count of 2 is a and b: the current root itself is not added. A missing current tree is not
// read as a deletion of everything.
TEST(XmlMergeDiff, aNullBaseAddsEveryChildAndANullCurrentGivesNothing) {
  Doc current(R"(<R guidId="r"><A guidId="a"/><B guidId="b"/></R>)");
  EXPECT_EQ(XmlMerge::computeUserDiff(pugi::xml_node(), current.root(), true).size(), 2u);
  EXPECT_TRUE(XmlMerge::computeUserDiff(current.root(), pugi::xml_node(), true).empty());
}

TEST(XmlMergeApply, diffReplayedOnBaseGivesCurrent) {
  // The first tree mixes attribute edits with c2 changing parent, the second reorders both levels,
  // and the third deletes c2 and l2 and adds a nested subtree.
  const char* currents[] = {
      R"(<Quillmoor3D guidId="r"><Level guidId="l1" name="b"><Cube guidId="c1"/></Level><Level guidId="l2"><Cube guidId="c2" y="2"/></Level></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l2"/><Level guidId="l1" name="a"><Cube guidId="c2"/><Cube guidId="c1" x="1"/></Level></Quillmoor3D>)",
      R"(<Quillmoor3D guidId="r"><Level guidId="l1" name="a"><Cube guidId="c1" x="1"/><Sphere guidId="s"><Box guidId="b"/></Sphere></Level></Quillmoor3D>)",
  };
  for (const char* text : currents) {
    // Parsed afresh on each pass, because the replay edits the base in place.
    Doc base(kBase), current(text);
    std::string error;
    auto ops = XmlMerge::computeUserDiff(base.root(), current.root(), true);
    // A count equal to the list's size means that no operation failed, which the text comparison
    // alone might not show.
    EXPECT_EQ(XmlMerge::applyUserOps(base.root(), ops, error), static_cast<int>(ops.size())) << error;
    EXPECT_EQ(base.text(), current.text()) << describe(ops);
  }
}

TEST(XmlMergeApply, reordersAndNestingsReplayToTheCurrentOrder) {
  // Listed by guid these would not give the current order back: a node
  // would be placed after, or into, one not yet moved.
  const char* base = R"(<R guidId="r"><A guidId="a"/><B guidId="b"/><C guidId="c"/><D guidId="d"/></R>)";
  // A full reversal, two nestings side by side, and a chain in which d goes into b while a goes
  // into d.
  const char* currents[] = {
      R"(<R guidId="r"><D guidId="d"/><C guidId="c"/><B guidId="b"/><A guidId="a"/></R>)",
      R"(<R guidId="r"><C guidId="c"><A guidId="a"/></C><D guidId="d"><B guidId="b"/></D></R>)",
      R"(<R guidId="r"><B guidId="b"><D guidId="d"><A guidId="a"/></D></B><C guidId="c"/></R>)",
  };
  for (const char* text : currents) {
    Doc replayed(base), current(text);
    std::string error;
    auto ops = XmlMerge::computeUserDiff(replayed.root(), current.root(), true);
    EXPECT_EQ(XmlMerge::applyUserOps(replayed.root(), ops, error), static_cast<int>(ops.size())) << error;
    EXPECT_EQ(replayed.text(), current.text()) << describe(ops);
  }
}

// Each operation must return false, replace the error with exactly this text and leave the tree as
// it was.
TEST(XmlMergeApply, failuresNameTheirOperation) {
  struct Case {
    Op op;
    const char* error;
  };
  // Plain text is refused as a fragment because pugixml reports a parse error for input without
  // any element. The value 9 lies outside the enum and tests the fallback.
  const Case cases[] = {
      {makeOp(Op::Add, "", "nope", "", "", "", "<X/>"), "user add: parentGuid not found"},
      {makeOp(Op::Add, "", "l1", "", "", "", "<X"), "user add: bad subtree xml"},
      {makeOp(Op::Add, "", "l1", "", "", "", "just text"), "user add: bad subtree xml"},
      {makeOp(Op::Delete, "nope"), "user delete: guid not found"},
      {makeOp(Op::SetAttr, "nope", "", "", "x", "1"), "user setAttr: guid not found"},
      {makeOp(Op::RemoveAttr, "nope", "", "", "x"), "user removeAttr: guid not found"},
      {makeOp(Op::Move, "nope", "l1"), "user move: guid not found"},
      {makeOp(Op::Move, "c1", "nope"), "user move: parentGuid not found"},
      {makeOp(static_cast<Op::Type>(9), "c1"), "unknown user op"},
  };
  for (const Case& c : cases) {
    Doc doc(kBase);
    const std::string before = doc.text();
    std::string error = "untouched";
    EXPECT_FALSE(XmlMerge::applyUserOp(doc.root(), c.op, error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(doc.text(), before);
  }
}

TEST(XmlMergeApply, successLeavesTheErrorAlone) {
  Doc doc(kBase);
  std::string error = "earlier";
  EXPECT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::SetAttr, "c2", "", "", "x", "5"), error));
  // Removing an attribute that is not there succeeds, since the wanted state already holds.
  EXPECT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::RemoveAttr, "c2", "", "", "absent"), error));
  EXPECT_EQ(error, "earlier");
  EXPECT_EQ(XmlMerge::findByGuid(doc.root(), "c2").last_attribute().value(), std::string("5"));
}

// Refuses three targets: a descendant (c1 lies in l1), the node itself, and the root with no
// parent named. The document is not reset in between, so the last comparison covers all three.
TEST(XmlMergeApply, aMoveIntoItsOwnSubtreeIsRefusedAndLosesNothing) {
  Doc doc(kBase);
  const std::string before = doc.text();
  std::string error;
  EXPECT_FALSE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Move, "l1", "c1"), error));
  EXPECT_EQ(error, "user move: parentGuid inside moved node");
  EXPECT_FALSE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Move, "l1", "l1"), error));
  EXPECT_FALSE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Move, "r", ""), error));
  EXPECT_EQ(doc.text(), before);
}

// r is the parent of l1, not a child of it, so it cannot serve as an anchor inside l1. The move
// then puts l2 before c1, while the add puts n after c2.
TEST(XmlMergeApply, anchorsUnderAnotherParentPutMovesFirstAndAddsLast) {
  Doc doc(kBase);
  std::string error;
  ASSERT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Move, "l2", "l1", "r"), error));
  ASSERT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Add, "", "l1", "r", "", "", "<N guidId=\"n\"/>"), error));
  EXPECT_EQ(doc.text(),
            R"(<Quillmoor3D guidId="r"><Level guidId="l1" name="a"><Level guidId="l2"/><Cube guidId="c1" x="1"/><Cube guidId="c2"/><N guidId="n"/></Level></Quillmoor3D>)");
}

// A has the same guid as the root. The search meets the root first, and the delete is refused
// instead of falling on A.
TEST(XmlMergeApply, aDeleteNeverRemovesTheRoot) {
  Doc doc(R"(<R guidId="r"><A guidId="r"/></R>)");
  const std::string before = doc.text();
  std::string error;
  EXPECT_FALSE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Delete, "r"), error));
  EXPECT_EQ(error, "user delete: the root element cannot be removed");
  EXPECT_EQ(doc.text(), before);
}

// With 300000 nested levels, a delete that used one stack frame per level would overflow the
// stack.
TEST(XmlMergeApply, aDeleteOfADeepSubtreeDoesNotExhaustTheStack) {
  std::string text = R"(<R guidId="r"><A guidId="a">)";
  for (int i = 0; i < 300000; ++i) text += "<G>";
  for (int i = 0; i < 300000; ++i) text += "</G>";
  Doc doc(text + "</A><B/></R>");
  std::string error;
  EXPECT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Delete, "a"), error)) << error;
  EXPECT_EQ(doc.text(), R"(<R guidId="r"><B/></R>)");
}

// The anchor is the moved node itself; the move succeeds and c1 stays ahead of c2.
TEST(XmlMergeApply, aMoveAfterItselfKeepsItsPlace) {
  Doc doc(kBase);
  const std::string before = doc.text();
  std::string error;
  EXPECT_TRUE(XmlMerge::applyUserOp(doc.root(), makeOp(Op::Move, "c1", "l1", "c1"), error));
  EXPECT_EQ(doc.text(), before);
}

// Two of the four operations succeed, and the error that remains is that of the last failure, not
// the first.
TEST(XmlMergeApply, aFailingOperationDoesNotStopTheRest) {
  Doc doc(kBase);
  std::string error;
  const std::vector<Op> ops = {makeOp(Op::Delete, "missing"), makeOp(Op::Delete, "c2"),
                               makeOp(Op::SetAttr, "gone", "", "", "a", "b"), makeOp(Op::SetAttr, "l2", "", "", "a", "b")};
  EXPECT_EQ(XmlMerge::applyUserOps(doc.root(), ops, error), 2);
  EXPECT_EQ(error, "user setAttr: guid not found");
  EXPECT_FALSE(XmlMerge::findByGuid(doc.root(), "c2"));

  // An empty list applies nothing and leaves the caller's error text in place.
  std::string untouched = "keep";
  EXPECT_EQ(XmlMerge::applyUserOps(doc.root(), {}, untouched), 0);
  EXPECT_EQ(untouched, "keep");
}

// Only adds are carried out: the delete and setAttr on c1 have no effect. The anchor c1 is
// ignored, so a lands after c2; B, whose parent is missing, goes under the root; the broken
// fragment is skipped without an error.
TEST(XmlMergeAppendUserAdds, addsLandUnderTheirParentOrTheRoot) {
  std::string error;
  const std::vector<Op> ops = {makeOp(Op::Add, "", "l1", "c1", "", "", "<A guidId=\"a\"/>"),
                               makeOp(Op::Add, "", "missing", "", "", "", "<B/>"),
                               makeOp(Op::Add, "", "l1", "", "", "", "<broken"),
                               makeOp(Op::Delete, "c1"), makeOp(Op::SetAttr, "c1", "", "", "x", "9")};
  EXPECT_EQ(XmlMerge::appendUserAdds(kBase, ops, error),
            R"(<?xml version="1.0"?><Quillmoor3D guidId="r"><Level guidId="l1" name="a"><Cube guidId="c1" x="1"/><Cube guidId="c2"/><A guidId="a"/></Level><Level guidId="l2"/><B/></Quillmoor3D>)");
  EXPECT_TRUE(error.empty());
}

// Unlike a bad fragment, a document that fails to parse does set the error, and the result is
// empty.
TEST(XmlMergeAppendUserAdds, anUnparsableDocumentGivesNothing) {
  std::string error;
  EXPECT_EQ(XmlMerge::appendUserAdds("<Quillmoor3D", {}, error), "");
  EXPECT_EQ(error, "appendUserAdds: parse failed");
}

// An empty guid matches the first element that has no guidId: R has one, so the answer is A.
// Searches include the start node, as the lookup of r shows.
TEST(XmlMergeFind, searchesPreOrderFromTheStart) {
  Doc doc(R"(<R guidId="r" id="0"><A id="1"><B guidId="b" id="2"/></A></R>)");
  EXPECT_EQ(std::string(XmlMerge::findByGuid(doc.root(), "").name()), "A");
  EXPECT_EQ(std::string(XmlMerge::findByGuid(doc.root(), "b").name()), "B");
  EXPECT_EQ(std::string(XmlMerge::findByGuid(doc.root(), "r").name()), "R");
  EXPECT_EQ(std::string(XmlMerge::findById(doc.root(), "2").name()), "B");
  EXPECT_FALSE(XmlMerge::findById(doc.root(), "3"));
}
