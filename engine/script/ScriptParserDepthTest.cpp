#include "engine/script/ElementGeneratorTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using ScriptParserDepthTest = ElementGeneratorTest;

std::string nestedGroups(int depth) {
  std::string xml = "<Quillmoor3D>";
  for (int i = 0; i < depth; ++i) xml += "<Group id=\"" + std::to_string(i + 1) + "\">";
  for (int i = 0; i < depth; ++i) xml += "</Group>";
  return xml + "</Quillmoor3D>";
}

TEST_F(ScriptParserDepthTest, aHostileNestingDepthEndsInAnErrorNotACrash) {
  pugi::xml_node root = load(nestedGroups(10000));
  pugi::xml_node outer = root.first_child();
  const ScriptResult result = parser->parseXmlCommand(outer);
  EXPECT_TRUE(std::any_of(result.errors.begin(), result.errors.end(), [](const ScriptError& error) {
    return error.message.find("nested more than 256 levels") != std::string::npos;
  }));
  EXPECT_FALSE(result.script.empty()) << "the levels above the limit are still generated";
  // Lua's compiler nests less deeply than the schema allows: the element
  // whose code crosses that limit is commented out, and the rest compiles.
  EXPECT_EQ(luacCheck(result.script), "");
  EXPECT_NE(result.script.str().find("C stack overflow"), std::string::npos);
}

TEST_F(ScriptParserDepthTest, aDeepButReasonableDocumentIsGeneratedWhole) {
  pugi::xml_node root = load(nestedGroups(100));
  pugi::xml_node outer = root.first_child();
  const ScriptResult result = parser->parseXmlCommand(outer);
  // Within the schema's limit; only Lua's compiler, which nests less
  // deeply, leaves an element out, and says so as its error.
  for (const ScriptError& error : result.errors) EXPECT_EQ(error.message, "C stack overflow");
  EXPECT_EQ(luacCheck(result.script), "");
}

}  // namespace
