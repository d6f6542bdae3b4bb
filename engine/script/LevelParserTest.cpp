#include "engine/script/LevelParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"
#include "engine/script/PluginParser.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Level and Plugin are the same transparent container.
class ContainerParserTest : public ElementGeneratorTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string container(const std::string& inner) {
    const std::string kind = GetParam();
    return "<" + kind + " id=\"1\" name=\"Start\">" + inner + "</" + kind + ">";
  }
};

TEST_P(ContainerParserTest, anEmptyContainerGivesNoText) {
  load("<Quillmoor3D>" + container("") + "</Quillmoor3D>");
  const ScriptResult result = generate("1");
  EXPECT_EQ(result.script, "");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_TRUE(result.lines.empty());
}

TEST_P(ContainerParserTest, itsTextIsExactlyItsChildrensGeneration) {
  load("<Quillmoor3D>" + container(R"(<Cube id="2" x="1"/><Probe lua="y = 2"/>)") + "</Quillmoor3D>");
  pugi::xml_node element = byId("1");
  Zorvane3DUtils::id = 5;
  const ScriptResult expected = parser->parseXmlChilds(element);
  Zorvane3DUtils::id = 5;
  const ScriptResult result = generate("1");
  EXPECT_EQ(result.script, expected.script);
  EXPECT_EQ(result.lines.size(), expected.lines.size());
  EXPECT_THAT(result.script, ::testing::StartsWith("\n\nCube5 = {\n"));
}

TEST_P(ContainerParserTest, containersNestWithoutLeavingAMark) {
  load("<Quillmoor3D>" + container(R"(<Level name="Inner"><Plugin><Probe lua="z = 3"/></Plugin></Level>)") +
       "</Quillmoor3D>");
  EXPECT_EQ(generate("1").script, "\n\n\n\n\n\nz = 3\n");
}

TEST_P(ContainerParserTest, childrensErrorsAreCarried) {
  load("<Quillmoor3D>" + container(R"(<Pending/><Probe lua="y = = 2"/>)") + "</Quillmoor3D>");
  const ScriptResult result = generate("1");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(result.errors[0].message, "The generator of 'Pending' is not built yet");
  EXPECT_THAT(result.script, HasSubstr("-- [ERROR at Probe:"));
  EXPECT_STREQ(result.errors[1].node.name(), "Probe");
  EXPECT_EQ(result.errors[1].message, "unexpected symbol near '='");
}

// A generator that fails with no error text of its own, which the element
// generation around it does not catch.
class AbortingGenerator final : public CommandBase {
 public:
  ScriptResult getScript(std::string, pugi::xml_node&) override { throw 42; }
};

TEST_P(ContainerParserTest, aFailureKeepsTheChildrenMadeBeforeItWithTheirRecords) {
  load("<Quillmoor3D>" + container(R"(<Probe lua="y = 2"/><Comment/><Probe lua="z = 3"/>)") + "</Quillmoor3D>");
  parser->setGenerator("Comment", std::make_shared<AbortingGenerator>());
  const ScriptResult result = generate("1");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "unknown failure");
  EXPECT_EQ(result.errors[0].sourceOffset, sourceOffsetOf(byId("1")));
  EXPECT_THAT(result.script, HasSubstr("y = 2\n"));
  EXPECT_THAT(result.script, Not(HasSubstr("z = 3")));
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_EQ(result.lines[0].text, "y = 2");
  EXPECT_EQ(result.lines[0].commandName, "Probe");
}

INSTANTIATE_TEST_SUITE_P(LevelAndPlugin, ContainerParserTest, ::testing::Values("Level", "Plugin"));

using LevelParserTest = ElementGeneratorTest;

TEST_F(LevelParserTest, objectsInALevelCarryItsName) {
  load(R"(<Quillmoor3D><Level name="It's"><Plugin><Cube id="1"/></Plugin></Level></Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program());
  EXPECT_THAT(calls, ::testing::Contains("Cube.level = \"It's\""));
}

}  // namespace
