/*
 * Generates small documents holding Level and Plugin elements and checks what comes out. The
 * parameterized tests treat both kinds alike through one wrapper element: they compare the
 * generated text, the line records and the errors, with the container's own text as the single
 * difference between kinds. The remaining tests run a whole program against mocks and look at the
 * calls these record, so they cover behaviour and order rather than exact text.
 */
#include "engine/script/LevelParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"
#include "engine/script/PluginParser.h"
#include "engine/script/ProtectedBlockTestText.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Level and Plugin contain their children the same way; a Level's own line
// comes first, naming it to the engine and making its live object.
struct Container {
  const char* kind;
  // The container's own text, before its children's.
  const char* own;
};

class ContainerParserTest : public ElementGeneratorTest, public ::testing::WithParamInterface<Container> {
 protected:
  // The fixed id and name matter: tests find the container as "1", and the Level row's expected
  // text spells out both objects[1] and "Start".
  std::string container(const std::string& inner) {
    const std::string kind = GetParam().kind;
    return "<" + kind + " id=\"1\" name=\"Start\">" + inner + "</" + kind + ">";
  }
  static std::string own() { return GetParam().own; }
  // Doubles as the offset of the first child record: 1 for Level, 0 for Plugin.
  static std::size_t ownLines() { return own().empty() ? 0 : 1; }
};

TEST_P(ContainerParserTest, anEmptyContainerGivesOnlyItsOwnText) {
  load("<Quillmoor3D>" + container("") + "</Quillmoor3D>");
  const ScriptResult result = generate("1");
  EXPECT_EQ(result.script, own());
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.lines.size(), ownLines());
}

TEST_P(ContainerParserTest, itsTextIsItsOwnThenExactlyItsChildrensGeneration) {
  load("<Quillmoor3D>" + container(R"(<Cube id="2" x="1"/><Probe lua="y = 2"/>)") + "</Quillmoor3D>");
  pugi::xml_node element = byId("1");
  // Generation draws object numbers from this shared counter, so it is set to 5 before both runs;
  // otherwise the second would not name its cube Cube5 and the texts would differ.
  Zorvane3DUtils::id = 5;
  const ScriptResult expected = parser->parseXmlChilds(element);
  Zorvane3DUtils::id = 5;
  const ScriptResult result = generate("1");
  EXPECT_EQ(result.script, own() + expected.script.str());
  EXPECT_EQ(result.lines.size(), ownLines() + expected.lines.size());
  EXPECT_THAT(result.script, ::testing::StartsWith(own() + "\n\n_zrv_runBlock(2, function()\nCube5 = {\n"));
}

TEST_P(ContainerParserTest, containersNestLeavingOnlyTheLevelsLines) {
  // The inner Level has no id, so its line is the bare safeCall with no "objects[...] =" in front,
  // and its block is numbered nil.
  load("<Quillmoor3D>" + container(R"(<Level name="Inner"><Plugin><Probe lua="z = 3"/></Plugin></Level>)") +
       "</Quillmoor3D>");
  // Each inside its own block's protected call.
  EXPECT_EQ(generate("1").script,
            own() + "\n\n" +
                inBlock("nil", "safeCall(engine.addLevel, \"Inner\")\n\n\n" +
                                   inBlock("nil", "\n\n" + inBlock("nil", "z = 3\n"))));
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
  // An int is not a std::exception, so handlers for that type let it pass and there is no what()
  // text to report.
  ScriptResult getScript(std::string, pugi::xml_node&) override { throw 42; }
};

TEST_P(ContainerParserTest, aFailureKeepsTheChildrenMadeBeforeItWithTheirRecords) {
  load("<Quillmoor3D>" + container(R"(<Probe lua="y = 2"/><Comment/><Probe lua="z = 3"/>)") + "</Quillmoor3D>");
  parser->setGenerator("Comment", std::make_shared<AbortingGenerator>());
  const ScriptResult result = generate("1");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "unknown failure");
  // The error points at the container, whose generation caught the throw, not at the Comment that
  // raised it.
  EXPECT_EQ(result.errors[0].sourceOffset, sourceOffsetOf(byId("1")));
  EXPECT_THAT(result.script, HasSubstr("y = 2\n"));
  EXPECT_THAT(result.script, Not(HasSubstr("z = 3")));
  // The child's line between those of its block's protected call.
  ASSERT_EQ(result.lines.size(), ownLines() + 3);
  // For Level the records are its own line, the block's opening, "y = 2" and the block's end, so
  // the child sits at index 2 of 4; for Plugin, at 1 of 3.
  EXPECT_EQ(result.lines[ownLines() + 1].text, "y = 2");
  EXPECT_EQ(result.lines.back().commandName, "Probe");
}

INSTANTIATE_TEST_SUITE_P(LevelAndPlugin, ContainerParserTest,
                         ::testing::Values(Container{"Level", "objects[1] = safeCall(engine.addLevel, \"Start\")\n"},
                                           Container{"Plugin", ""}),
                         [](const ::testing::TestParamInfo<Container>& info) { return info.param.kind; });

using LevelParserTest = ElementGeneratorTest;

TEST_F(LevelParserTest, objectsInALevelCarryItsName) {
  load(R"(<Quillmoor3D><Level name="It's"><Plugin><Cube id="1"/></Plugin></Level></Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program());
  EXPECT_THAT(calls, ::testing::Contains("Cube.level = \"It's\""));
}

// Every level is named to the engine, in document order and before what it
// holds, whatever that is: nothing, statements, or levels inside it.
TEST_F(LevelParserTest, everyLevelIsNamedInDocumentOrderBeforeWhatItHolds) {
  // The "xml" delimiter is needed because the Probe's print call contains )" which would end a
  // plain raw string. The last Level has no name and is still announced, as an empty one.
  load(R"xml(<Quillmoor3D><Level id="1" name="Title &quot;A&quot;"><Probe lua="print('title')"/></Level>
          <Level id="2" name="Empty"/><Cube id="3"/>
          <Level id="4" name="Outer"><Level id="5" name="Inner"><Cube id="6"/></Level></Level>
          <Level id="7"/></Quillmoor3D>)xml");
  // The appended print reads two levels back by id, which works only if addLevel's result was
  // stored in objects.
  const std::vector<std::string> calls = runWithMocks(program() + "\nprint(objects[2].name, objects[5].name)");
  std::vector<std::string> named;
  for (const std::string& call : calls) {
    // Other recorded calls are dropped, leaving a sequence that can be compared whole.
    if (call.rfind("addLevel(", 0) == 0 || call.rfind("print", 0) == 0 || call == "Cube.new()") named.push_back(call);
  }
  EXPECT_THAT(named, ::testing::ElementsAre("addLevel(\"Title \"A\"\")", "print title", "addLevel(\"Empty\")",
                                            "Cube.new()", "addLevel(\"Outer\")", "addLevel(\"Inner\")",
                                            "Cube.new()", "addLevel(\"\")", "print Empty Inner"));
}

// A runtime without the call (an older player) builds the level's objects
// as before.
TEST_F(LevelParserTest, aRuntimeThatCannotNameLevelsStillBuildsWhatTheyHold) {
  load(R"(<Quillmoor3D><Level id="1" name="Start"><Cube id="2"/></Level></Quillmoor3D>)");
  // Clearing the function ahead of the program makes the level's line pass nil to safeCall; the
  // cube must still get its level and be initialised.
  const std::vector<std::string> calls = runWithMocks("engine.addLevel = nil\n" + program());
  EXPECT_THAT(calls, ::testing::Contains("Cube.level = \"Start\""));
  EXPECT_THAT(calls, ::testing::Contains("Cube:init()"));
}

}  // namespace
