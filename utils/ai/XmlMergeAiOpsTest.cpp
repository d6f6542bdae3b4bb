/*
 * Applies JSON edit operations to small documents in memory and compares the serialized tree, the
 * attributes or the exact error text with what is expected. A fixture owns the parsed document and
 * passes one operation at a time to the code under test, while lists of operations go to the list
 * entry point directly. Cases build fresh documents where edits must not carry over from one to
 * the next. Two helpers count the identities held across a tree, to show that copies do not repeat
 * one.
 */
#include "utils/ai/XmlMerge.h"

#include "utils/storage/XmlTreeWalk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// The root carries no id, as in a document the assistant writes.
constexpr const char* kGame =
    R"(<Quillmoor3D guidId="g0"><Level id="1" guidId="g1" name="Main"><Cube id="2" guidId="g2" name="Box" color="red"><Mesh id="6" guidId="g6"/></Cube><Sphere id="3" guidId="g3"/></Level><Level id="4" guidId="g4"><Light id="5" guidId="g5"/></Level></Quillmoor3D>)";

// Nodes returned by root and byId point into `document`, so the fixture has to outlive them. The
// constructor uses EXPECT_TRUE because the ASSERT macros return from the function, which a
// constructor does not allow.
struct AiDoc {
  explicit AiDoc(const std::string& text = kGame) { EXPECT_TRUE(document.load_string(text.c_str())) << text; }
  pugi::xml_node root() const { return document.first_child(); }
  pugi::xml_node byId(const std::string& id) const { return XmlMerge::findById(root(), id); }
  // Raw format without a declaration adds no whitespace or header, so the result can be compared
  // with a literal character by character.
  std::string text() const {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }
  // Marks are on by default as in the expected texts that show `_aiChange`; tests about structure
  // or identity pass false to keep them out.
  bool apply(const json& op, std::string& error, bool mark = true) {
    return XmlMerge::applyOneAiOp(root(), op, error, mark);
  }
  pugi::xml_document document;
};

// How many times elements hold each value of the attribute.
std::map<std::string, int> holdersOf(pugi::xml_node root, const char* attribute) {
  std::map<std::string, int> holders;
  XmlTreeWalk::preOrder(root, [&](pugi::xml_node node) {
    // Goes through all attributes instead of asking for one by name, since an element may carry
    // the same name twice and both values have to count. Empty values are left out.
    for (pugi::xml_attribute held : node.attributes()) {
      if (std::string(held.name()) == attribute && *held.value()) ++holders[held.value()];
    }
    return XmlTreeWalk::Step::Into;
  });
  return holders;
}

bool anyRepeated(pugi::xml_node root) {
  for (const char* attribute : {"id", "guidId"}) {
    for (const auto& [value, count] : holdersOf(root, attribute)) {
      if (count > 1) return true;
    }
  }
  return false;
}

}  // namespace

TEST(XmlMergeAiOps, updateWritesStringsAsTheyAreAndOtherValuesAsCompactJson) {
  const std::pair<json, const char*> cases[] = {
      {3, "3"},          {true, "true"},
      {"3", "3"},        {json::parse(R"({"a": [1, 2], "b": null})"), R"({"a":[1,2],"b":null})"},
      {nullptr, "null"}, {1.5, "1.5"},
      {"", ""},          {json::array({"x", 2}), R"(["x",2])"},
  };
  // Each value is written twice: `color` exists on element 2 and is overwritten, `size` does not
  // and is appended.
  for (const auto& [value, text] : cases) {
    AiDoc doc;
    std::string error;
    ASSERT_TRUE(doc.apply({{"op", "update"}, {"id", "2"}, {"attrs", {{"color", value}, {"size", value}}}}, error))
        << error;
    EXPECT_STREQ(doc.byId("2").attribute("color").value(), text) << value.dump();
    EXPECT_STREQ(doc.byId("2").attribute("size").value(), text) << "a missing attribute is appended";
  }
}

TEST(XmlMergeAiOps, updateMarksOnlyTheElementItTouched) {
  AiDoc doc;
  std::string error;
  // `absent` is not on the element, yet the operation succeeds. The expected text also shows that
  // the Mesh inside the Cube gets no mark.
  ASSERT_TRUE(doc.apply({{"op", "update"}, {"id", "2"}, {"removeAttrs", {"color", "absent"}}}, error));
  EXPECT_EQ(
      doc.text(),
      R"(<Quillmoor3D guidId="g0"><Level id="1" guidId="g1" name="Main"><Cube id="2" guidId="g2" name="Box" _aiChange="updated"><Mesh id="6" guidId="g6"/></Cube><Sphere id="3" guidId="g3"/></Level><Level id="4" guidId="g4"><Light id="5" guidId="g5"/></Level></Quillmoor3D>)");

  AiDoc neither;
  // `attrs` is a string and `removeAttrs` an object, so both are ignored for their type. The
  // update still succeeds and marks its element.
  ASSERT_TRUE(
      neither.apply({{"op", "update"}, {"id", "3"}, {"attrs", "not an object"}, {"removeAttrs", {{"k", 1}}}}, error));
  EXPECT_STREQ(neither.byId("3").attribute("_aiChange").value(), "updated");
  // The mark follows guidId directly, which shows that nothing else was written.
  EXPECT_EQ(neither.byId("3").attribute("guidId").next_attribute().name(), std::string("_aiChange"));

  AiDoc unmarked;
  ASSERT_TRUE(unmarked.apply({{"op", "update"}, {"id", "3"}, {"attrs", {{"x", 1}}}}, error, false));
  EXPECT_FALSE(unmarked.byId("3").attribute("_aiChange"));
}

TEST(XmlMergeAiOps, insertKeepsTheOrderOfSeveralSiblings) {
  const char* three = R"(<A id="a"/><B id="b"><C id="c"/></B><D id="d"/>)";
  struct Case {
    json anchors;
    const char* level;
  };
  // The expected orders show which anchor counts: `after` wins when both are found, an unknown or
  // empty `after` leaves the choice to `before`, and with neither the copies go to the end of the
  // parent.
  const Case cases[] = {
      {{{"after", "2"}}, R"(<Cube id="2"/><A/><B><C/></B><D/><Sphere id="3"/>)"},
      {{{"before", "3"}}, R"(<Cube id="2"/><A/><B><C/></B><D/><Sphere id="3"/>)"},
      {{{"before", "2"}}, R"(<A/><B><C/></B><D/><Cube id="2"/><Sphere id="3"/>)"},
      {json::object(), R"(<Cube id="2"/><Sphere id="3"/><A/><B><C/></B><D/>)"},
      {{{"after", "99"}, {"before", "2"}}, R"(<A/><B><C/></B><D/><Cube id="2"/><Sphere id="3"/>)"},
      {{{"after", "99"}, {"before", "98"}}, R"(<Cube id="2"/><Sphere id="3"/><A/><B><C/></B><D/>)"},
      {{{"after", ""}, {"before", ""}}, R"(<Cube id="2"/><Sphere id="3"/><A/><B><C/></B><D/>)"},
      {{{"after", "3"}, {"before", "2"}}, R"(<Cube id="2"/><Sphere id="3"/><A/><B><C/></B><D/>)"},
  };
  for (const Case& c : cases) {
    AiDoc doc(R"(<R><L id="1"><Cube id="2"/><Sphere id="3"/></L></R>)");
    json op = {{"op", "insert"}, {"parentId", "1"}, {"xml", three}};
    // This is the JSON library's own update, which merges the anchor keys into the operation.
    op.update(c.anchors);
    std::string error;
    ASSERT_TRUE(doc.apply(op, error, false)) << error;
    std::string level = doc.text();
    // Cuts out the content of L: 10 is the length of its opening tag with the id, and the 8 below
    // is that of the two closing tags, four characters each.
    level = level.substr(level.find(R"(<L id="1">)") + 10);
    level = level.substr(0, level.size() - 8);
    // The copies keep their ids (unique here); compare their shape.
    for (const char* id : {R"( id="a")", R"( id="b")", R"( id="c")", R"( id="d")"}) {
      level.erase(level.find(id), std::string(id).size());
    }
    EXPECT_EQ(level, c.level) << c.anchors.dump();
  }
}

TEST(XmlMergeAiOps, insertMarksEveryCopiedElementAndFailsOnAForeignAnchor) {
  AiDoc doc;
  std::string error;
  // The fragment mixes nested elements, text and two top-level elements. The text is copied
  // unmarked, and every element gets the mark, M and O inside N included.
  ASSERT_TRUE(doc.apply({{"op", "insert"}, {"parentId", "4"}, {"xml", "<N><M/>text<O/></N><P/>"}}, error));
  EXPECT_EQ(
      doc.text().substr(doc.text().find(R"(<Level id="4")")),
      R"(<Level id="4" guidId="g4"><Light id="5" guidId="g5"/><N _aiChange="added"><M _aiChange="added"/>text<O _aiChange="added"/></N><P _aiChange="added"/></Level></Quillmoor3D>)");

  AiDoc foreign;
  const std::string before = foreign.text();
  // Element 2 exists but is a child of Level 1, so it is found as an anchor and pugixml then
  // refuses to copy next to it under Level 4.
  EXPECT_FALSE(foreign.apply({{"op", "insert"}, {"parentId", "4"}, {"after", "2"}, {"xml", "<N/>"}}, error));
  EXPECT_EQ(error, "insert: insert failed");
  EXPECT_FALSE(foreign.apply({{"op", "insert"}, {"parentId", "4"}, {"before", "1"}, {"xml", "<N/>"}}, error));
  EXPECT_EQ(error, "insert: insert failed");
  // Both operations fail on their first copy, so nothing was added that could stay behind.
  EXPECT_EQ(foreign.text(), before);
}

TEST(XmlMergeAiOps, replaceLeavesEveryNewElementWhereTheTargetWas) {
  AiDoc doc;
  std::string error;
  // Two top-level elements replace one: Box and then Ball stand ahead of the Sphere, where the
  // Cube was.
  ASSERT_TRUE(doc.apply({{"op", "replace"}, {"id", "2"}, {"xml", R"(<Box a="1"><Lid/></Box><Ball/>)"}}, error));
  EXPECT_EQ(
      doc.text(),
      R"(<Quillmoor3D guidId="g0"><Level id="1" guidId="g1" name="Main"><Box a="1" _aiChange="added"><Lid _aiChange="added"/></Box><Ball _aiChange="added"/><Sphere id="3" guidId="g3"/></Level><Level id="4" guidId="g4"><Light id="5" guidId="g5"/></Level></Quillmoor3D>)");
}

TEST(XmlMergeAiOps, failuresNameTheirOperationAndChangeNothing) {
  struct Case {
    json op;
    std::string error;
  };
  // In the case with `a` and `b c`, the valid name is read first but must not be written once the
  // second is refused. The name holding a NUL is built with an explicit length, as a plain literal
  // would end at the NUL.
  const Case cases[] = {
      {{{"op", "update"}, {"id", "99"}, {"attrs", {{"a", 1}}}}, "update: id not found: 99"},
      {{{"op", "delete"}, {"id", "99"}}, "delete: id not found"},
      {{{"op", "insert"}, {"parentId", "99"}, {"xml", "<A/>"}}, "insert: parentId not found: 99"},
      {{{"op", "insert"}, {"parentId", "1"}, {"xml", "<A"}}, "insert: bad xml"},
      {{{"op", "insert"}, {"parentId", "1"}}, "insert: bad xml"},
      {{{"op", "insert"}, {"parentId", "1"}, {"xml", "only text"}}, "insert: bad xml"},
      {{{"op", "replace"}, {"id", "99"}, {"xml", "<A/>"}}, "replace: id not found"},
      {{{"op", "replace"}, {"id", "2"}, {"xml", ""}}, "replace: bad xml"},
      {{{"op", "createDocument"}, {"xml", "<Quillmoor3D/>"}}, "unsupported op for in-editor edit: createDocument"},
      {{{"op", "move"}, {"id", "2"}}, "unsupported op for in-editor edit: move"},
      {{{"op", "Update"}, {"id", "2"}}, "unsupported op for in-editor edit: Update"},
      {{{"id", "2"}}, "unsupported op for in-editor edit: "},
      // A missing or empty id names nothing, not the first element without one.
      {{{"op", "delete"}}, "delete: id not found"},
      {{{"op", "delete"}, {"id", ""}}, "delete: id not found"},
      {{{"op", "update"}, {"attrs", {{"a", 1}}}}, "update: id not found: "},
      {{{"op", "update"}, {"id", ""}, {"attrs", {{"a", 1}}}}, "update: id not found: "},
      {{{"op", "replace"}, {"xml", "<A/>"}}, "replace: id not found"},
      {{{"op", "insert"}, {"xml", "<A/>"}}, "insert: parentId not found: none given"},
      {{{"op", "insert"}, {"parentId", ""}, {"xml", "<A/>"}}, "insert: parentId not found: none given"},
      // Names pugixml could not read back, and values too deep to print.
      {{{"op", "update"}, {"id", "2"}, {"attrs", {{"a", 1}, {"b c", 1}}}}, "update: bad attribute name: b c"},
      {{{"op", "update"}, {"id", "2"}, {"attrs", {{"", 1}}}}, "update: bad attribute name: "},
      {{{"op", "update"}, {"id", "2"}, {"attrs", {{"1a", 1}}}}, "update: bad attribute name: 1a"},
      {{{"op", "update"}, {"id", "2"}, {"attrs", {{std::string("x\0y", 3), 1}}}},
       "update: bad attribute name: " + std::string("x\0y", 3)},
  };
  for (const Case& c : cases) {
    AiDoc doc;
    const std::string before = doc.text();
    // A starting text that matches no expected message shows that each failure really sets the
    // error.
    std::string error = "untouched";
    EXPECT_FALSE(doc.apply(c.op, error)) << c.op.dump();
    EXPECT_EQ(error, c.error) << c.op.dump();
    EXPECT_EQ(doc.text(), before) << c.op.dump();
  }
}

TEST(XmlMergeAiOps, aValueNestedPastTheLimitIsRefused) {
  // Built by the parser and moved into place: copying such a value would
  // recurse as deeply as it nests.
  const auto nested = [](int depth) { return json::parse(std::string(depth, '[') + "1" + std::string(depth, ']')); };
  const auto updateOf = [](json value) {
    json op = {{"op", "update"}, {"id", "2"}, {"attrs", json::object()}};
    op["attrs"]["v"] = std::move(value);
    return op;
  };
  AiDoc doc;
  std::string error;
  // The operation is not dumped into the failure message here as in other tests, because printing
  // a value this deep would recurse once per level.
  EXPECT_FALSE(doc.apply(updateOf(nested(100000)), error));
  EXPECT_EQ(error, "update: attribute value nested too deeply: v");
  EXPECT_FALSE(doc.byId("2").attribute("v"));
  // The limit from both sides: 65 nested arrays are refused and 64 are written in full.
  EXPECT_FALSE(doc.apply(updateOf(nested(65)), error));
  ASSERT_TRUE(doc.apply(updateOf(nested(64)), error));
  EXPECT_EQ(std::string(doc.byId("2").attribute("v").value()), nested(64).dump());
}

TEST(XmlMergeAiOps, theRootElementIsNeverRemovedOrReplaced) {
  // Runs once with an id on the root and once without. In the second round id 0 names nothing, so
  // the expected message changes from a protected root to an id not found.
  for (const char* rootId : {R"( id="0")", ""}) {
    std::string text = kGame;
    // Inserted right after the tag name, so the id becomes the root's first attribute.
    text.insert(std::string("<Quillmoor3D").size(), rootId);
    AiDoc doc(text);
    const std::string before = doc.text();
    std::string error;
    const std::pair<json, const char*> cases[] = {
        {{{"op", "delete"}, {"id", "0"}},
         *rootId ? "delete: the root element cannot be removed" : "delete: id not found"},
        {{{"op", "replace"}, {"id", "0"}, {"xml", "<Quillmoor3D/>"}},
         *rootId ? "replace: the root element cannot be replaced" : "replace: id not found"},
        {{{"op", "delete"}}, "delete: id not found"},
        {{{"op", "replace"}, {"id", ""}, {"xml", "<X/>"}}, "replace: id not found"},
    };
    for (const auto& [op, message] : cases) {
      EXPECT_FALSE(doc.apply(op, error)) << op.dump();
      EXPECT_EQ(error, message) << op.dump();
    }
    EXPECT_EQ(doc.text(), before);
  }
  // A subtree handed in as the root is protected the same way.
  AiDoc doc;
  std::string error;
  // Level 1 has an ordinary element as its parent, so only the comparison with the root handed in
  // can refuse this.
  EXPECT_FALSE(XmlMerge::applyOneAiOp(doc.byId("1"), {{"op", "delete"}, {"id", "1"}}, error, false));
  EXPECT_EQ(error, "delete: the root element cannot be removed");
}

TEST(XmlMergeAiOps, copiesNeverShareAnIdentity) {
  std::string error;
  AiDoc copy;
  // Ids 2 and 6 and their guids are still held by the originals, so the copies lose theirs. The
  // New element's 7 and g7 are unique and stay.
  ASSERT_TRUE(copy.apply(
      {{"op", "insert"},
       {"parentId", "4"},
       {"xml", R"(<Cube id="2" guidId="g2" name="Box"><Mesh id="6" guidId="g6"/><New id="7" guidId="g7"/></Cube>)"}},
      error));
  EXPECT_FALSE(anyRepeated(copy.root()));
  EXPECT_EQ(
      copy.text().substr(copy.text().find(R"(<Light)")),
      R"(<Light id="5" guidId="g5"/><Cube name="Box" _aiChange="added"><Mesh _aiChange="added"/><New id="7" guidId="g7" _aiChange="added"/></Cube></Level></Quillmoor3D>)");

  AiDoc twice;
  // No element held 8 or n before, but the two copies share them with each other, and both give
  // them up.
  ASSERT_TRUE(twice.apply(
      {{"op", "insert"}, {"parentId", "4"}, {"xml", R"(<A id="8" guidId="n"/><B id="8" guidId="n"/>)"}}, error, false));
  EXPECT_EQ(twice.text().substr(twice.text().find(R"(<Light)")),
            R"(<Light id="5" guidId="g5"/><A/><B/></Level></Quillmoor3D>)");

  AiDoc repeated;
  // The element repeats both attribute names. Ids 5 and 2 are taken, so both go; of the guids, n
  // is free and stays while g2 goes.
  ASSERT_TRUE(repeated.apply(
      {{"op", "insert"}, {"parentId", "4"}, {"xml", R"(<A id="5" id="2" guidId="n" guidId="g2"/>)"}}, error, false));
  EXPECT_FALSE(anyRepeated(repeated.root()));
  EXPECT_EQ(repeated.text().substr(repeated.text().find(R"(<Light)")),
            R"(<Light id="5" guidId="g5"/><A guidId="n"/></Level></Quillmoor3D>)");

  AiDoc moved;
  // Deleting first frees the identities, so an insert with the same ones acts as a move: g2 is
  // then found under Level 4 and g6 keeps its id.
  ASSERT_EQ(XmlMerge::applyAiOps(moved.root(),
                                 {{{"op", "delete"}, {"id", "2"}},
                                  {{"op", "insert"},
                                   {"parentId", "4"},
                                   {"xml", R"(<Cube id="2" guidId="g2"><Mesh id="6" guidId="g6"/></Cube>)"}}},
                                 error, false),
            2);
  EXPECT_EQ(std::string(XmlMerge::findByGuid(moved.root(), "g2").parent().name()), "Level");
  EXPECT_STREQ(XmlMerge::findByGuid(moved.root(), "g2").parent().attribute("id").value(), "4");
  EXPECT_STREQ(XmlMerge::findByGuid(moved.root(), "g6").attribute("id").value(), "6");

  AiDoc replaced;
  // The target is gone when identities are compared, so Lid can keep g2. Both copies carry id 2,
  // though, and so neither keeps it.
  ASSERT_TRUE(replaced.apply(
      {{"op", "replace"}, {"id", "2"}, {"xml", R"(<Cube id="2" guidId="g2" name="Lid"/><Cube id="2" guidId="g9"/>)"}},
      error, false));
  EXPECT_FALSE(anyRepeated(replaced.root()));
  EXPECT_STREQ(XmlMerge::findByGuid(replaced.root(), "g2").attribute("name").value(), "Lid");
  EXPECT_FALSE(replaced.byId("2")) << "the two copies shared the id";
}

TEST(XmlMergeAiOps, anUpdateNeverChangesAnIdentity) {
  AiDoc doc;
  std::string error;
  // The name with a NUL would read as guidId once passed as a C string, so it must be dropped
  // along with the plain identity names. The name and color entries show that the rest of the
  // operation still takes effect.
  ASSERT_TRUE(doc.apply({{"op", "update"},
                         {"id", "2"},
                         {"attrs", {{"id", "9"}, {"guidId", "g9"}, {"name", "Lid"}}},
                         {"removeAttrs", {"id", "guidId", std::string("guidId\0x", 8), "color"}}},
                        error, false));
  std::string attributes;
  for (pugi::xml_attribute attribute : doc.byId("2").attributes()) {
    attributes += std::string(attribute.name()) + "=" + attribute.value() + " ";
  }
  EXPECT_EQ(attributes, "id=2 guidId=g2 name=Lid ");
}

TEST(XmlMergeAiOps, malformedOperationsThrowTheJsonTypeError) {
  // Covers operations that are not objects and members of the wrong type. In the last two cases
  // the bad member is reached late, after the fragment is parsed or a valid name is read, but
  // still before the tree changes.
  const json cases[] = {
      json::array({1}),
      7,
      "delete",
      nullptr,
      true,
      {{"op", 3}, {"id", "2"}},
      {{"op", "delete"}, {"id", 2}},
      {{"op", "update"}, {"id", 2}},
      {{"op", "insert"}, {"parentId", 1}, {"xml", "<A/>"}},
      {{"op", "insert"}, {"parentId", "1"}, {"xml", json::object()}},
      {{"op", "insert"}, {"parentId", "1"}, {"xml", "<A/>"}, {"before", 2}},
      {{"op", "update"}, {"id", "2"}, {"removeAttrs", {"a", 1}}},
  };
  for (const json& op : cases) {
    AiDoc doc;
    const std::string before = doc.text();
    std::string error;
    EXPECT_THROW(doc.apply(op, error), json::type_error) << op.dump();
    // The list version does not catch the error either. The text compared next covers both calls.
    EXPECT_THROW(XmlMerge::applyAiOps(doc.root(), json::array({op}), error, true), json::type_error) << op.dump();
    EXPECT_EQ(doc.text(), before) << op.dump();
  }
}

TEST(XmlMergeAiOps, aListGoesOnPastFailuresAndKeepsTheLastMessage) {
  AiDoc doc;
  std::string error;
  // The first and third operations fail and the other two apply, so the count is 2 and the message
  // kept is the one about `move`, not the earlier missing id.
  const json ops = {{{"op", "delete"}, {"id", "99"}},
                    {{"op", "update"}, {"id", "3"}, {"attrs", {{"a", "1"}}}},
                    {{"op", "move"}},
                    {{"op", "delete"}, {"id", "5"}}};
  EXPECT_EQ(XmlMerge::applyAiOps(doc.root(), ops, error, true), 2);
  EXPECT_EQ(error, "unsupported op for in-editor edit: move");
  EXPECT_FALSE(doc.byId("5"));

  // An object's values run in the order of their keys; null is no operation.
  AiDoc byKey;
  // The key b is written first, but JSON objects are kept sorted by key, so a runs first and First
  // comes before Second.
  const json keyed = {{"b", {{"op", "insert"}, {"parentId", "4"}, {"xml", "<Second/>"}}},
                      {"a", {{"op", "insert"}, {"parentId", "4"}, {"xml", "<First/>"}}}};
  EXPECT_EQ(XmlMerge::applyAiOps(byKey.root(), keyed, error, false), 2);
  EXPECT_EQ(byKey.text().substr(byKey.text().find("<Light")),
            R"(<Light id="5" guidId="g5"/><First/><Second/></Level></Quillmoor3D>)");
  std::string untouched = "keep";
  // With no operations the count is 0 and the caller's error text is not cleared.
  EXPECT_EQ(XmlMerge::applyAiOps(byKey.root(), nullptr, untouched, true), 0);
  EXPECT_EQ(untouched, "keep");
}

TEST(XmlMergeAiOps, aDocumentThreeHundredThousandLevelsDeepIsEdited) {
  constexpr int kDepth = 300000;
  std::string text = R"(<Quillmoor3D id="0">)";
  // Each G is nested in the one before, so a walk that recursed per level would need 300000 stack
  // frames.
  for (int i = 1; i <= kDepth; ++i) text += "<G id=\"" + std::to_string(i) + "\">";
  for (int i = 1; i <= kDepth; ++i) text += "</G>";
  text += "</Quillmoor3D>";
  AiDoc doc(text);
  std::string error;
  // The first two operations work at the deepest element. Replacing 200000 then discards
  // everything from there down, and deleting 2 takes the rest, which leaves G 1 without any mark.
  const json ops = {{{"op", "update"}, {"id", std::to_string(kDepth)}, {"attrs", {{"a", 1}}}},
                    {{"op", "insert"}, {"parentId", std::to_string(kDepth)}, {"xml", "<Leaf/>"}},
                    {{"op", "replace"}, {"id", "200000"}, {"xml", "<Cut/>"}},
                    {{"op", "delete"}, {"id", "2"}}};
  EXPECT_EQ(XmlMerge::applyAiOps(doc.root(), ops, error, true), 4) << error;
  EXPECT_EQ(doc.text(), R"(<Quillmoor3D id="0"><G id="1"/></Quillmoor3D>)");
}
