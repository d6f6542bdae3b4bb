/*
 * Builds a benchmark game from the schema's Call command alone, grouped and flat, and checks that
 * the function named by each call exists in that game.
 */
#include "tools/compiler/BenchmarkGame.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>

using namespace Zorvane3D;

namespace {

TEST(BenchmarkGame, everyCallNamesAFunctionTheGameDefines) {
  pugi::xml_document schema;
  ASSERT_TRUE(schema.load_file(ZRV_TEST_MEDIA_DIR "/codeSchema.xml"));
  const pugi::xml_node call = schema.select_node("//command[@name='Call' and attribute]").node();
  ASSERT_TRUE(call);
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "in groups");
    pugi::xml_document game;
    // Blocks start at objects 0, 30 and 60, so 61 objects make three of them, the last with a
    // single object. That covers the step into a block that is not full.
    ASSERT_TRUE(game.load_string(buildBenchmarkGame({call}, 61, flat).c_str()));
    std::set<std::string> functions;
    for (const pugi::xpath_node& function : game.select_nodes("//Function")) {
      functions.insert(function.node().attribute("name").value());
    }
    const pugi::xpath_node_set calls = game.select_nodes("//Call");
    // The 61 objects and one call inside each of the three blocks.
    ASSERT_EQ(calls.size(), 64u);
    for (const pugi::xpath_node& element : calls) {
      const std::string name = element.node().attribute("funcName").value();
      EXPECT_EQ(functions.count(name), 1u) << "a call of \"" << name << "\"";
    }
  }
}

}  // namespace
