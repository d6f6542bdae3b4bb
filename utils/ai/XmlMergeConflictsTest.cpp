/*
 * Checks how a user's edits and an assistant's operations, both made against the same base
 * document, are compared for conflicts and merged into one text. User operations name elements by
 * `guidId` and the assistant's JSON names them by `id`, so the shared base gives every element
 * both. The conflict tests pass a parsed root to `detectConflicts` and compare its sentences; the
 * merge tests pass text to `merge` and mostly compare the whole saved string, so attribute order
 * and `_aiChange` marks count too. The later tests cover repeated identities, content before the
 * root, unreadable input and very deep nesting.
 */
#include "utils/ai/XmlMerge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace Zorvane3D;
using nlohmann::json;
using UserOp = XmlMerge::UserOp;
using Winner = XmlMerge::Winner;

namespace {

// The tree is root 0/r holding Level 1/l1 and Level 5/l2; Level 1 holds Group 2/gr, which holds
// Cube 3/c1 and Sphere 4/s1. Only Level 1 and the Cube have a `name`, so labels with and without a
// quoted name both occur. Expected strings below repeat this text, so a change here must be
// carried into them.
constexpr const char* kBaseGame =
    R"(<Quillmoor3D id="0" guidId="r"><Level id="1" guidId="l1" name="Main"><Group id="2" guidId="gr"><Cube id="3" guidId="c1" name="Box" color="red"/><Sphere id="4" guidId="s1"/></Group></Level><Level id="5" guidId="l2"/></Quillmoor3D>)";

// `attr` and `value` may be left out because a Delete needs only the guid. The other fields keep
// their defaults.
UserOp userOp(UserOp::Type type, std::string guid, std::string attr = {}, std::string value = {}) {
  UserOp op;
  op.type = type;
  op.guid = std::move(guid);
  op.attr = std::move(attr);
  op.value = std::move(value);
  return op;
}

// An addition names the parent it goes under and leaves `guid` unset; the new element's own
// identity, if it has one, is inside `xml`.
UserOp userAdd(std::string parentGuid, std::string xml) {
  UserOp op;
  op.type = UserOp::Add;
  op.parentGuid = std::move(parentGuid);
  op.xml = std::move(xml);
  return op;
}

// Sets no `afterGuid`, so these moves name a new parent but no sibling to stand after.
UserOp userMove(std::string guid, std::string parentGuid) {
  UserOp op = userOp(UserOp::Move, std::move(guid));
  op.parentGuid = std::move(parentGuid);
  return op;
}

// Also checks that the returned flag agrees with whether sentences were produced, so the callers
// compare only the sentences. It uses EXPECT because gtest's ASSERT macros return without a value
// and cannot be used in a function that returns one.
std::vector<std::string> conflictsOf(const std::vector<UserOp>& userOps, const json& aiOps) {
  pugi::xml_document base;
  EXPECT_TRUE(base.load_string(kBaseGame));
  std::vector<std::string> messages;
  const bool found = XmlMerge::detectConflicts(userOps, aiOps, base.first_child(), messages);
  EXPECT_EQ(found, !messages.empty());
  return messages;
}

// Merged text is saved with an XML declaration although `kBaseGame` has none, and no line break
// follows it.
std::string savedWithDeclaration(const std::string& body) { return R"(<?xml version="1.0"?>)" + body; }

}  // namespace

// Each row pairs one user operation with one assistant operation, and an empty list means the two
// can stand together. Removal reaches downwards: deleting id 1 touches c1 and s1, which lie inside
// it through Group 2, but not l2, which is its sibling. A user deletion is compared with the
// modified element alone, so deleting gr does not clash with an update of the Cube inside it.
TEST(XmlMergeConflicts, eachRuleGivesItsSentence) {
  struct Case {
    UserOp user;
    json ai;
    std::vector<std::string> messages;
  };
  // A braced list of pairs that each start with a string becomes a JSON object, so each second
  // column is one operation and not yet a list.
  const Case cases[] = {
      {userOp(UserOp::Delete, "c1"),
       {{"op", "update"}, {"id", "3"}},
       {"You deleted Cube 'Box', but the assistant modified it."}},
      {userOp(UserOp::Delete, "c1"),
       {{"op", "replace"}, {"id", "3"}, {"xml", "<A/>"}},
       {"You deleted Cube 'Box', but the assistant modified it."}},
      {userOp(UserOp::Delete, "c1"), {{"op", "delete"}, {"id", "3"}}, {}},
      {userOp(UserOp::Delete, "gr"), {{"op", "update"}, {"id", "3"}}, {}},
      {userOp(UserOp::SetAttr, "c1", "color", "green"),
       {{"op", "update"}, {"id", "3"}, {"removeAttrs", {"color"}}},
       {"You and the assistant both changed 'color' on Cube 'Box'."}},
      {userOp(UserOp::RemoveAttr, "c1", "color"),
       {{"op", "update"}, {"id", "3"}, {"attrs", {{"color", "blue"}}}},
       {"You and the assistant both changed 'color' on Cube 'Box'."}},
      {userOp(UserOp::SetAttr, "c1", "color", "green"), {{"op", "update"}, {"id", "3"}, {"attrs", {{"size", 2}}}}, {}},
      {userOp(UserOp::SetAttr, "c1", "color", "green"), {{"op", "update"}, {"id", "4"}, {"attrs", {{"color", 2}}}}, {}},
      {userOp(UserOp::SetAttr, "c1", "color", "green"),
       {{"op", "delete"}, {"id", "1"}},
       {"You changed Cube 'Box', but the assistant deleted it."}},
      {userOp(UserOp::RemoveAttr, "s1", "x"),
       {{"op", "replace"}, {"id", "2"}, {"xml", "<A/>"}},
       {"You changed Sphere, but the assistant replaced it."}},
      {userOp(UserOp::SetAttr, "l2", "x", "1"), {{"op", "delete"}, {"id", "1"}}, {}},
      {userAdd("s1", "<N/>"),
       {{"op", "delete"}, {"id", "1"}},
       {"You added content under Sphere, which the assistant deleted."}},
      {userAdd("gr", "<N/>"),
       {{"op", "replace"}, {"id", "2"}, {"xml", "<A/>"}},
       {"You added content under Group, which the assistant replaced."}},
      {userAdd("l1", "<N/>"), {{"op", "update"}, {"id", "1"}, {"attrs", {{"a", 1}}}}, {}},
      // A move conflicts with the removal of the moved node, of what it
      // left or of where it went, never with an update; an insert
      // conflicts with nothing.
      {userMove("c1", "l2"),
       {{"op", "delete"}, {"id", "1"}},
       {"You moved Cube 'Box' out of Level 'Main', which the assistant deleted."}},
      {userMove("c1", "l2"),
       {{"op", "replace"}, {"id", "3"}, {"xml", "<A/>"}},
       {"You moved Cube 'Box', but the assistant replaced it."}},
      {userMove("s1", "c1"),
       {{"op", "delete"}, {"id", "3"}},
       {"You moved Sphere into Cube 'Box', which the assistant deleted."}},
      {userMove("c1", "l2"), {{"op", "delete"}, {"id", "5"}}, {"You moved Cube 'Box' into Level, which the assistant deleted."}},
      {userMove("c1", "l2"), {{"op", "delete"}, {"id", "4"}}, {}},
      {userMove("c1", "l2"), {{"op", "update"}, {"id", "3"}, {"attrs", {{"a", 1}}}}, {}},
      {userMove("c1", "l2"), {{"op", "update"}, {"id", "1"}, {"attrs", {{"a", 1}}}}, {}},
      {userAdd("l1", "<N/>"), {{"op", "insert"}, {"parentId", "1"}, {"xml", "<A/>"}}, {}},
      {userOp(UserOp::Delete, "l1"), {{"op", "insert"}, {"parentId", "1"}, {"id", "1"}, {"xml", "<A/>"}}, {}},
      {userOp(UserOp::SetAttr, "c1", "color", "green"), {{"op", "createDocument"}, {"id", "3"}}, {}},
  };
  for (const Case& c : cases) {
    // `json::array` makes the list of one explicit, since plain braces could be read as an object
    // or a copy. The dumped operation tells which row failed.
    EXPECT_EQ(conflictsOf({c.user}, json::array({c.ai})), c.messages) << c.ai.dump();
  }
}

// The tree is built by hand because parsed markup cannot yield an element with an empty tag name.
// The fallback replaces the whole label: the sentence says "node" and not "node 'Box'", although
// the element has a `name`.
TEST(XmlMergeConflicts, anElementWithoutANameIsCalledNode) {
  pugi::xml_document base;
  pugi::xml_node root = base.append_child("Quillmoor3D");
  pugi::xml_node nameless = root.append_child(pugi::node_element);
  nameless.append_attribute("id").set_value("1");
  nameless.append_attribute("guidId").set_value("n");
  nameless.append_attribute("name").set_value("Box");
  std::vector<std::string> messages;
  EXPECT_TRUE(
      XmlMerge::detectConflicts({userOp(UserOp::Delete, "n")}, {{{"op", "update"}, {"id", "1"}}}, root, messages));
  EXPECT_EQ(messages, std::vector<std::string>{"You deleted node, but the assistant modified it."});
}

// The same edit of c1's color meets an update of that attribute and then the deletion of Group 2
// around it. Both sentences are expected, in the order of the assistant's list.
TEST(XmlMergeConflicts, oneUserOperationMeetingTwoGivesTwoSentencesAfterTheCallersOwn) {
  pugi::xml_document base;
  ASSERT_TRUE(base.load_string(kBaseGame));
  // An entry is already there so that clearing the vector, or writing in front of what it holds,
  // would fail the comparison.
  std::vector<std::string> messages = {"earlier"};
  EXPECT_TRUE(XmlMerge::detectConflicts(
      {userOp(UserOp::SetAttr, "c1", "color", "green")},
      {{{"op", "update"}, {"id", "3"}, {"attrs", {{"color", 1}}}}, {{"op", "delete"}, {"id", "2"}}}, base.first_child(),
      messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"earlier", "You and the assistant both changed 'color' on Cube 'Box'.",
                                                "You changed Cube 'Box', but the assistant deleted it."}));
}

// The first two user edits each clash with an assistant operation, on the Cube's color and on the
// deleted Sphere. The rename of l2 clashes with nothing, and neither does the insert under id 5,
// so both must appear whoever wins.
TEST(XmlMergeMerge, theWinnerDecidesWhichSideGivesWay) {
  const json ai = {{{"op", "update"}, {"id", "3"}, {"attrs", {{"color", "blue"}}}},
                   {{"op", "delete"}, {"id", "4"}},
                   {{"op", "insert"}, {"parentId", "5"}, {"xml", "<Light/>"}}};
  const std::vector<UserOp> user = {userOp(UserOp::SetAttr, "c1", "color", "green"),
                                    userOp(UserOp::SetAttr, "s1", "x", "1"),
                                    userOp(UserOp::SetAttr, "l2", "name", "Two")};
  // The result when no operation is withheld: the Sphere is gone, and the Cube is green because
  // the user's value lands on top of the assistant's blue, while its `updated` mark stays.
  const std::string everything = savedWithDeclaration(
      R"(<Quillmoor3D id="0" guidId="r"><Level id="1" guidId="l1" name="Main"><Group id="2" guidId="gr"><Cube id="3" guidId="c1" name="Box" color="green" _aiChange="updated"/></Group></Level><Level id="5" guidId="l2" name="Two"><Light _aiChange="added"/></Level></Quillmoor3D>)");
  struct Case {
    Winner winner;
    std::string result;
    // Pairs of the operation's index in the user list and its `conflicted` flag.
    std::vector<std::pair<std::size_t, bool>> dropped;
  };
  // None and Cancel withhold nothing, so user operation 1 fails only because its Sphere is already
  // deleted: {1, false}. With Assistant, operations 0 and 1 are skipped as conflicts and the Cube
  // stays blue. With User, the assistant's update and deletion are left out instead, so the Cube
  // has no mark, the Sphere survives with x="1" and nothing is dropped.
  const Case cases[] = {
      {Winner::None, everything, {{1, false}}},
      {Winner::Cancel, everything, {{1, false}}},
      {Winner::Assistant,
       savedWithDeclaration(
           R"(<Quillmoor3D id="0" guidId="r"><Level id="1" guidId="l1" name="Main"><Group id="2" guidId="gr"><Cube id="3" guidId="c1" name="Box" color="blue" _aiChange="updated"/></Group></Level><Level id="5" guidId="l2" name="Two"><Light _aiChange="added"/></Level></Quillmoor3D>)"),
       {{0, true}, {1, true}}},
      {Winner::User,
       savedWithDeclaration(
           R"(<Quillmoor3D id="0" guidId="r"><Level id="1" guidId="l1" name="Main"><Group id="2" guidId="gr"><Cube id="3" guidId="c1" name="Box" color="green"/><Sphere id="4" guidId="s1" x="1"/></Group></Level><Level id="5" guidId="l2" name="Two"><Light _aiChange="added"/></Level></Quillmoor3D>)"),
       {}},
  };
  for (const Case& c : cases) {
    // A merge that succeeds must leave the caller's error text as it was, even when it drops user
    // operations.
    std::string error = "untouched";
    std::vector<XmlMerge::DroppedUserOp> dropped;
    EXPECT_EQ(XmlMerge::merge(kBaseGame, ai, user, c.winner, error, dropped), c.result) << static_cast<int>(c.winner);
    // The overload without a drop list must give the same document.
    EXPECT_EQ(XmlMerge::merge(kBaseGame, ai, user, c.winner, error), c.result);
    EXPECT_EQ(error, "untouched");
    std::vector<std::pair<std::size_t, bool>> droppedIndexes;
    for (const auto& op : dropped) droppedIndexes.emplace_back(op.index, op.conflicted);
    EXPECT_EQ(droppedIndexes, c.dropped) << static_cast<int>(c.winner);
    // Every user operation here is a setAttr, so the flag alone decides between the two expected
    // messages.
    for (const auto& op : dropped) {
      EXPECT_EQ(op.message,
                op.conflicted ? "user setAttr: conflicts with the assistant's change" : "user setAttr: guid not found");
    }
  }
}

TEST(XmlMergeMerge, aUserOperationLostToTheAssistantIsReported) {
  // The user moved the box out of the level the assistant deletes: lost in
  // the conflict the assistant won, or applied after the deletion and
  // finding its node gone.
  const json ai = {{{"op", "delete"}, {"id", "1"}}};
  // The second edit lies outside the deleted level, so it must arrive in every case, showing that
  // one lost operation does not stop those after it.
  const std::vector<UserOp> user = {userMove("c1", "l2"), userOp(UserOp::SetAttr, "l2", "a", "1")};
  // Both winners give the same document; only the reported reason tells a skipped conflict from an
  // operation that found no target.
  const struct {
    Winner winner;
    bool conflicted;
    const char* message;
  } cases[] = {{Winner::Assistant, true, "user move: conflicts with the assistant's change"},
               {Winner::None, false, "user move: guid not found"}};
  for (const auto& c : cases) {
    std::string error;
    std::vector<XmlMerge::DroppedUserOp> dropped;
    EXPECT_EQ(XmlMerge::merge(kBaseGame, ai, user, c.winner, error, dropped),
              savedWithDeclaration(R"(<Quillmoor3D id="0" guidId="r"><Level id="5" guidId="l2" a="1"/></Quillmoor3D>)"));
    // Must be an ASSERT, since the next lines index the vector and would read past the end if it
    // were empty.
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].index, 0u);
    EXPECT_EQ(dropped[0].conflicted, c.conflicted);
    EXPECT_EQ(dropped[0].message, c.message);
  }
  // The user's side winning, the box survives where the user put it.
  std::string error;
  std::vector<XmlMerge::DroppedUserOp> dropped;
  const std::string kept = XmlMerge::merge(kBaseGame, ai, user, Winner::User, error, dropped);
  EXPECT_TRUE(dropped.empty());
  // Looks only for the Cube directly inside the edited l2, which proves the move and the attribute
  // together without fixing the rest of the text.
  EXPECT_NE(kept.find(R"(<Level id="5" guidId="l2" a="1"><Cube id="3" guidId="c1")"), std::string::npos) << kept;
}

// Both sides add a Cube with id 9. The assistant's is in the document first and keeps the number,
// while the user's loses its `id` attribute but can still be found by guidId u1.
TEST(XmlMergeMerge, aUserNodeGivesUpAnIdTheAssistantsCopyHolds) {
  const json ai = {{{"op", "insert"}, {"parentId", "5"}, {"xml", R"(<Cube id="9"/>)"}}};
  std::string error;
  EXPECT_EQ(
      XmlMerge::merge(kBaseGame, ai, {userAdd("l2", R"(<Cube id="9" guidId="u1"/>)")}, Winner::None, error),
      savedWithDeclaration(
          R"(<Quillmoor3D id="0" guidId="r"><Level id="1" guidId="l1" name="Main"><Group id="2" guidId="gr"><Cube id="3" guidId="c1" name="Box" color="red"/><Sphere id="4" guidId="s1"/></Group></Level><Level id="5" guidId="l2"><Cube id="9" _aiChange="added"/><Cube guidId="u1"/></Level></Quillmoor3D>)"));
}

TEST(XmlMergeMerge, aUserOperationNeverChangesAnIdentity) {
  // A current document that repeats `guidId` on an element diffs to a change
  // of it.
  pugi::xml_document base, current;
  ASSERT_TRUE(base.load_string(kBaseGame));
  std::string text = kBaseGame;
  // The Cube now reads guidId="c1" guidId="gr" name="Box". pugixml accepts the repeated attribute,
  // and a lookup by name returns the first one.
  text.insert(text.find(R"( name="Box")"), R"( guidId="gr")");
  ASSERT_TRUE(current.load_string(text.c_str()));
  // The operation comes from the real diff and not from `userOp`, so the test covers what such a
  // document leads to. The merge must drop it and save the base unchanged; otherwise the Cube
  // would take the Group's guid.
  const std::vector<UserOp> user = XmlMerge::computeUserDiff(base.first_child(), current.first_child(), false);
  ASSERT_EQ(user.size(), 1u);
  std::string error;
  std::vector<XmlMerge::DroppedUserOp> dropped;
  EXPECT_EQ(XmlMerge::merge(kBaseGame, json::array(), user, Winner::None, error, dropped),
            savedWithDeclaration(kBaseGame));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].message, "user setAttr: an element's identity cannot change");
}

// pugixml keeps CDATA at document level as a node, so the document's first child here is the text
// and not the root. Operations must still reach the first element, and the text must be saved in
// its place.
TEST(XmlMergeMerge, textBeforeTheRootElementIsNotTakenForIt) {
  std::string error;
  EXPECT_EQ(
      XmlMerge::merge(std::string("<![CDATA[x]]>") + kBaseGame, {{{"op", "delete"}, {"id", "1"}}}, {}, Winner::None,
                      error),
      savedWithDeclaration(R"(<![CDATA[x]]><Quillmoor3D id="0" guidId="r"><Level id="5" guidId="l2"/></Quillmoor3D>)"));
  // An addition with an empty parent guid goes to the end of the root. The closing root tag has 14
  // characters, so inserting at size minus 14 puts the expected node just in front of it.
  EXPECT_EQ(XmlMerge::appendUserAdds(std::string("<![CDATA[x]]>") + kBaseGame, {userAdd("", "<N/>")}, error),
            savedWithDeclaration(std::string("<![CDATA[x]]>") +
                                 std::string(kBaseGame).insert(std::string(kBaseGame).size() - 14, "<N/>")));
}

// The text leaves two elements open. Parsing has to come before the operations are read: the
// second and third lists are malformed and would otherwise throw, where here the result must be an
// empty string and an error message.
TEST(XmlMergeMerge, anUnparsableBaseGivesNothingWhateverTheOperations) {
  for (const json& ai : {json::array(), json::array({{{"op", 3}}}), json(7)}) {
    for (Winner winner : {Winner::None, Winner::Assistant, Winner::User, Winner::Cancel}) {
      std::string error;
      EXPECT_EQ(XmlMerge::merge("<Quillmoor3D><Level>", ai, {userOp(UserOp::Delete, "x")}, winner, error), "");
      EXPECT_EQ(error, "merge: failed to parse base xml");
    }
  }
}

// With a readable base, operations of the wrong shape raise an exception instead of filling
// `error`. A numeric id counts as malformed, because ids are strings in this format: "3" and not
// 3.
TEST(XmlMergeMerge, malformedOperationsThrowTheJsonTypeErrorEverywhere) {
  // The last list starts with a valid deletion, so a bad entry must be noticed even when a good
  // one comes before it.
  const json cases[] = {
      json::array({5}),
      json::array({{{"op", 3}, {"id", "3"}}}),
      json::array({{{"op", "update"}, {"id", 3}}}),
      json::array({{{"op", "delete"}, {"id", "4"}}, "not an object"}),
  };
  const std::string base = kBaseGame;
  const std::vector<UserOp> user = {userOp(UserOp::SetAttr, "c1", "color", "green")};
  for (const json& ai : cases) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(base.c_str()));
    std::vector<std::string> messages;
    EXPECT_THROW(XmlMerge::detectConflicts(user, ai, document.first_child(), messages), json::type_error) << ai.dump();
    // Every winner is tried, so the choice of side must not decide whether the list is checked.
    for (Winner winner : {Winner::None, Winner::Assistant, Winner::User, Winner::Cancel}) {
      std::string error;
      EXPECT_THROW(XmlMerge::merge(base, ai, user, winner, error), json::type_error) << ai.dump();
    }
    // The caller's text must still be whole after all the throws.
    EXPECT_EQ(base, kBaseGame);
  }
}

// Code that called itself once per level would need 300000 nested calls here and could run out of
// stack, so diffing, conflict search, lookup and merging all have to manage without that.
TEST(XmlMergeMerge, aDocumentThreeHundredThousandLevelsDeepIsMerged) {
  constexpr int kDepth = 300000;
  // Nests one G per level, with ids 1 to kDepth and guids g1 onwards below root g0. The argument
  // is put into the start tag of the innermost G only, so two chains differ in just that place.
  const auto chain = [&](const std::string& deepest) {
    std::string text = R"(<Quillmoor3D id="0" guidId="g0">)";
    for (int i = 1; i <= kDepth; ++i) {
      text += "<G id=\"" + std::to_string(i) + "\" guidId=\"g" + std::to_string(i) + "\"" +
              (i == kDepth ? deepest : "") + ">";
    }
    for (int i = 1; i <= kDepth; ++i) text += "</G>";
    return text + "</Quillmoor3D>";
  };
  const std::string base = chain("");
  pugi::xml_document before, after;
  ASSERT_TRUE(before.load_string(base.c_str()));
  ASSERT_TRUE(after.load_string(chain(R"( b="2")").c_str()));
  // The only difference is b="2" on the innermost element, so the diff must hold one operation.
  const std::vector<UserOp> user = XmlMerge::computeUserDiff(before.first_child(), after.first_child(), false);
  ASSERT_EQ(user.size(), 1u);
  const std::string deepest = std::to_string(kDepth);
  // The update and the insert aim at the innermost element and clash with nothing, since they
  // touch `a` and add a child while the user set `b`. Deleting id 2 removes an ancestor of that
  // element, which gives the single sentence expected below.
  const json ai = {{{"op", "update"}, {"id", deepest}, {"attrs", {{"a", 1}}}},
                   {{"op", "insert"}, {"parentId", deepest}, {"xml", "<Leaf/>"}},
                   {{"op", "delete"}, {"id", "2"}}};
  std::vector<std::string> messages;
  EXPECT_TRUE(XmlMerge::detectConflicts(user, ai, before.first_child(), messages));
  EXPECT_EQ(messages, std::vector<std::string>{"You changed G, but the assistant deleted it."});

  std::string error;
  // With the user winning only the deletion is withheld, so the innermost element must carry both
  // attributes and the new Leaf.
  const std::string merged = XmlMerge::merge(base, ai, user, Winner::User, error);
  pugi::xml_document result;
  ASSERT_TRUE(result.load_string(merged.c_str()));
  // If nothing were found, pugixml's null node would answer the checks below with empty strings,
  // so they would fail without crashing.
  pugi::xml_node node = XmlMerge::findById(result.first_child(), deepest);
  EXPECT_STREQ(node.attribute("a").value(), "1");
  EXPECT_STREQ(node.attribute("b").value(), "2");
  EXPECT_STREQ(node.first_child().name(), "Leaf");

  // With the assistant winning the deletion stands and everything from id 2 down is gone, leaving
  // id 1 as an empty element.
  EXPECT_EQ(XmlMerge::merge(base, ai, user, Winner::Assistant, error),
            savedWithDeclaration(R"(<Quillmoor3D id="0" guidId="g0"><G id="1" guidId="g1"/></Quillmoor3D>)"));
}

// The fallback stands in only where there is no element name to show. A missing `name` just leaves
// out the quoted part, so Var does not become "node".
TEST(XmlMergeConflicts, anElementIsNamedByItsCommandAndItsNameOrTheFallback) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<Quillmoor3D><Cube name="box"/><Var/></Quillmoor3D>)"));
  EXPECT_EQ(XmlMerge::elementLabel(doc.document_element().child("Cube"), "node"), "Cube 'box'");
  EXPECT_EQ(XmlMerge::elementLabel(doc.document_element().child("Var"), "node"), "Var");
  EXPECT_EQ(XmlMerge::elementLabel(pugi::xml_node(), "an element"), "an element");
}
