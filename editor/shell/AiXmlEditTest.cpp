/*
 * Checks how a list of operations turns into edited XML, which failures come back as text and
 * which are thrown as JSON type errors. The table gives each row a fresh error string and compares
 * either the whole result or, for an edit, the x of the box read back by parsing. The last test
 * runs with no schema loaded and expects silence even about broken text.
 */
#include "editor/shell/AiXmlEdit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <string>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// Ids 98 and 99 are absent, so operations on them fail. The box starts at x 0, so x=5 or x=2 can
// come only from an operation.
const char* const kGame =
    R"(<Quillmoor3D id="0"><Level id="1" name="A"><Cube id="2" name="box" x="0"/></Level></Quillmoor3D>)";
const char* const kReplacement = "<Quillmoor3D><Level name=\"New\"/></Quillmoor3D>";

// Braced lists made only of pairs led by a string become JSON objects, so attrs is an object too;
// id and x stay text, as in the XML.
json update(const char* id, const char* x) { return {{"op", "update"}, {"id", id}, {"attrs", {{"x", x}}}}; }

std::string xOfBox(const std::string& xml) {
  pugi::xml_document document;
  // Empty text fails to parse as well, so a missing result shows up as "x=unparsed" rather than as
  // a plausible number.
  if (!document.load_string(xml.c_str())) return "unparsed";
  return document.find_node([](pugi::xml_node node) { return std::string(node.attribute("name").value()) == "box"; })
      .attribute("x")
      .value();
}

// Catches type errors alone: any other exception escapes and fails the calling test, and the
// fallback text holds none of the fragments looked for.
std::string typeErrorOf(const json& operations) {
  std::string error;
  try {
    AiXmlEdit::buildEditedXml(operations, kGame, error);
  } catch (const json::type_error& raised) {
    return raised.what();
  }
  return "nothing raised";
}

}  // namespace

TEST(AiXmlEditTest, buildEditedXmlCases) {
  const json create = {{"op", "createDocument"}, {"xml", kReplacement}};
  struct Case {
    const char* name;
    json operations;
    std::string current;
    std::string result;  // "" for none; "x=<value>" for an edit of the box
    std::string error;
  };
  // The bare 5 after createDocument would raise a type error if it were read. In the last row "b"
  // is written first, but nlohmann sorts keys: "a" sets x to 1, then "b" sets it to 2. With two
  // failures, the error kept is that of the later one, the delete.
  const Case cases[] = {
      {"createDocument after another operation wins", json::array({update("2", "5"), create}), kGame, kReplacement, ""},
      {"createDocument wins before anything, never reading what follows", json::array({create, 5, update("2", "5")}),
       kGame, kReplacement, ""},
      {"createDocument needs no current XML", json::array({create}), "", kReplacement, ""},
      {"createDocument without xml", json::array({{{"op", "createDocument"}}}), kGame, "",
       "createDocument had no xml."},
      {"an empty array", json::array(), kGame, "", "No changes could be applied."},
      {"null", json(), kGame, "", "No changes could be applied."},
      {"no current XML", json::array({update("2", "5")}), "", "", "No game XML to edit."},
      {"current XML not well-formed", json::array({update("2", "5")}), "<Quillmoor3D><Level>", "",
       "Failed to parse current game XML."},
      {"a failing second operation", json::array({update("2", "5"), {{"op", "delete"}, {"id", "99"}}}), kGame, "x=5",
       "delete: id not found"},
      {"every operation failing", json::array({update("98", "5"), {{"op", "delete"}, {"id", "99"}}}), kGame, "",
       "delete: id not found"},
      {"an object's operations in key order", json{{"b", update("2", "2")}, {"a", update("2", "1")}}, kGame, "x=2",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::string result = AiXmlEdit::buildEditedXml(c.operations, c.current, error);
    // A prefix test: rfind from position 0 can match only at the start. Replacement documents skip
    // this branch because they must come back byte for byte, without declaration or marks.
    if (c.result.rfind("x=", 0) == 0) {
      EXPECT_EQ("x=" + xOfBox(result), c.result);
      EXPECT_EQ(result.rfind("<?xml", 0), 0u) << "with the declaration";
      EXPECT_EQ(result.find('\n'), std::string::npos) << "raw";
      EXPECT_NE(result.find("_aiChange=\"updated\""), std::string::npos) << "changes are marked";
    } else {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST(AiXmlEditTest, malformedListsRaiseTheJsonLibrarysTypeErrors) {
  // The first two inputs differ in shape, an object holding 7 and a bare 7, yet give the same
  // message. The last is a proper object whose "op" has the wrong type, so the conversion fails
  // instead of the lookup.
  EXPECT_NE(typeErrorOf(json{{"a", 7}}).find("cannot use value() with number"), std::string::npos);
  EXPECT_NE(typeErrorOf(json(7)).find("cannot use value() with number"), std::string::npos);
  EXPECT_NE(typeErrorOf(json::array({"update"})).find("cannot use value() with string"), std::string::npos);
  EXPECT_NE(typeErrorOf(json::array({{{"op", 3}}})).find("type must be string, but is number"), std::string::npos);
}

TEST(AiXmlEditTest, withoutAGeneratorNothingIsAViolation) {
  EXPECT_TRUE(AiXmlEdit::validateAgainstSchema("<Quillmoor3D><Nope/></Quillmoor3D>").empty());
  EXPECT_TRUE(AiXmlEdit::validateAgainstSchema("<Quillmoor3D><If>").empty());
}
