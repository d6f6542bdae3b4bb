// Blocks that reach outside the scene (saved values, the network) run only
// while the game plays: the edit view, an undo, a Stop and an opened project
// build the scene without them.
#include "engine/document/CodeSchema.h"
#include "engine/script/ElementGeneratorTestFixture.h"

#include <gmock/gmock.h>

#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

class PlayOnlyBlocksTest : public ElementGeneratorTest {
 protected:
  PlayOnlyBlocksTest() : ElementGeneratorTest(true) {}
};

// Each block of the shipped schema that reaches outside the scene, and the
// call by which it does.
struct Row {
  const char* command;
  const char* element;
  const char* reach;
};
constexpr Row kRows[] = {
    {"Save", R"(<Save id="4" file="save" fileKey="falls" value="falls"/>)", "saveValue(\"save\", \"falls\""},
    {"Load", R"(<Load id="4" file="save" fileKey="falls" target="falls"/>)", "loadValue(\"save\", \"falls\")"},
    {"Connect", R"(<Connect id="4" url="ws://127.0.0.1:1"/>)", "connect(ws://127.0.0.1:1)"},
    {"SetPlayerScore", R"(<SetPlayerScore id="4" score="5"/>)", "setPlayerScore(5)"},
};

}  // namespace

TEST_F(PlayOnlyBlocksTest, theSchemaMarksExactlyTheBlocksThatReachOutsideTheScene) {
  std::set<std::string> marked;
  for (const std::string& name : parser->schema->getCommandList()) {
    if (parser->schema->isPlayOnly(name)) marked.insert(name);
  }
  std::set<std::string> listed;
  for (const Row& row : kRows) listed.insert(row.command);
  EXPECT_EQ(marked, listed);
  EXPECT_FALSE(parser->schema->isPlayOnly("Set"));
  EXPECT_FALSE(parser->schema->isPlayOnly("Missing"));
}

TEST_F(PlayOnlyBlocksTest, eachRunsWhileTheGamePlaysAndNeverWhileTheSceneIsBuiltForEditing) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.command);
    // In a level, inside a condition and inside an object, as games hold them.
    load(std::string(R"(<Quillmoor3D><Var var="gate" value="0"/><Level name="A">)") + row.element +
         R"(<If var="gate" eq="0">)" + row.element + R"(</If><Cube id="9" name="box">)" + row.element +
         "</Cube></Level></Quillmoor3D>");
    const std::string lua = program();
    EXPECT_THAT(lua, HasSubstr("_zrv_runBlock(4, function() if not isRunning() then return end\n"));
    const std::vector<std::string> editing = runWithMocks(lua);
    EXPECT_THAT(editing, Not(Contains(HasSubstr(row.reach))));
    EXPECT_THAT(editing, Contains("Cube.new()")) << "the scene is still built";
    EXPECT_THAT(editing, Not(Contains(StartsWith("print")))) << "a Lua error";
    const std::vector<std::string> playing = runWithMocks("playing = true\n" + lua);
    int reached = 0;
    for (const std::string& call : playing) reached += call.find(row.reach) != std::string::npos ? 1 : 0;
    EXPECT_EQ(reached, 3) << ::testing::PrintToString(playing);
    EXPECT_THAT(playing, Not(Contains(StartsWith("print")))) << "a Lua error";
  }
}

TEST_F(PlayOnlyBlocksTest, otherBlocksStillRunWhileTheSceneIsBuiltForEditing) {
  load(R"(<Quillmoor3D><Cube id="2" name="box"/><Set id="3" var="box.x" value="50"/></Quillmoor3D>)");
  const std::string lua = program();
  EXPECT_THAT(lua, HasSubstr("_zrv_runBlock(3, function()\n"));
  EXPECT_THAT(runWithMocks(lua), Contains("Cube.x = 50"));
}
