// Every element name of the keyword table has its generator, and a game of
// all of them generates a program.
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "testing/FileText.h"

#include <gmock/gmock.h>

#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class KeywordTableTest : public FlowGeneratorTest {
 protected:
  // The engine's table alone, without the test generators.
  KeywordTableTest() { parser->initLuaCommand(); }

  // Looks only for errors that say "not built"; other errors are let through, since a bare element
  // may lack attributes it needs.
  static void expectNoneUnbuilt(const ScriptResult& result, const std::string& where) {
    for (const ScriptError& error : result.errors) EXPECT_THAT(error.message, Not(HasSubstr("not built"))) << where;
  }
};

}  // namespace

// Each keyword is tried as an empty element by itself, so its generator must cope with every
// attribute missing. A row added to or removed from the table makes the count fail and has to be
// entered here.
TEST_F(KeywordTableTest, eachOfThe89RowsHasAGeneratorThatGeneratesItsElement) {
  const std::vector<std::string> keywords = parser->keywords();
  ASSERT_EQ(keywords.size(), 89u);
  for (const std::string& name : keywords) {
    pugi::xml_node element = load("<Quillmoor3D><" + name + "/></Quillmoor3D>").first_child();
    const ScriptResult result = parser->parseXmlCommand(element);
    expectNoneUnbuilt(result, name);
    EXPECT_THAT(result.script.str(), Not(HasSubstr("-- [ERROR"))) << name;
  }
}

// The sample game must use exactly the table's keywords: a keyword it lacks fails the set
// comparison just as an unknown element does, so a new command needs an entry in the game too.
TEST_F(KeywordTableTest, aGameOfEveryKeywordGeneratesAProgramThatLuacAccepts) {
  load(readFileText(ZRV_EVERY_COMMAND_GAME));
  std::set<std::string> used;
  // The path selects the elements below the root, so the root's own name stays out of the set.
  for (const pugi::xpath_node& found : document.select_nodes("/*//*")) used.insert(found.node().name());
  const std::vector<std::string> keywords = parser->keywords();
  EXPECT_EQ(used, std::set<std::string>(keywords.begin(), keywords.end()));

  const ScriptResult result = parser->getScript(&document);
  expectNoneUnbuilt(result, "the game");
  EXPECT_EQ(luacCheck(result.script), "");
  EXPECT_THAT(result.script.str(), Not(HasSubstr("-- [ERROR")));
  for (const char* piece : {"engine.multiplayer:connect(\"127.0.0.1\", 1, 4)", "engine.multiplayer:addOnConnectEvent(",
                            "engine.multiplayer:addOnDisconnectEvent(", "engine.multiplayer:setPlayerScore(score)",
                            "if engine.multiplayer:isMyPlayer(model) then"}) {
    EXPECT_THAT(result.script.str(), HasSubstr(piece));
  }
}
