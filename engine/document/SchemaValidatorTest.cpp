/*
 * Tests the validator's messages, its limit and its nesting query against a small schema made for
 * the purpose. The fixture loads that schema for each test and wraps the given XML in a root
 * element, so a test states only the elements it is about. Some tests compare the full wording,
 * others only the number of messages, and the last one uses a document far deeper than the nesting
 * limit.
 */
#include "engine/document/SchemaValidator.h"

#include "engine/document/SchemaTestFixture.h"

#include <string>
#include <vector>

using namespace Zorvane3D;
using Zorvane3D::Testing::SchemaTest;

namespace {

// The two lists differ on purpose. Unlisted is declared but is no engine command, so it counts as
// unknown; Ghost is an engine command without a declaration, so it is known but has no rules. The
// uneven spaces, the trailing comma in "Level," and the empty unimplemented are also under test.
const char* const kValidatorSchema = R"(<Zorvane3D>
<commands>
  <command name="Level"/>
  <command name="Sound"/>
  <command name="Box">
    <attribute name="color" values="red | green|blue"/>
    <attribute name="mode" values="dynamic"/>
    <attribute name="target" referencesCommand="Sound, Level" values="x"/>
    <attribute name="blank" referencesCommand=" , "/>
  </command>
  <command name="Old" unimplemented=""/>
  <command name="Preset" assetLibraryPreset="Shader"/>
  <command name="Both" unimplemented="yes" assetLibraryPreset="Shader" allowedParents="Level"/>
  <command name="Child" allowedParents="Level"/>
  <command name="Free" allowedParents="Level,"/>
  <command name="Strict" allowedChildren="Box, Sound" forbiddenChildren="Sound,Level"/>
  <command name="Picky" forbiddenChildren="Level"/>
  <command name="Unlisted"/>
</commands>
<engineCommands>
  <command name="Level"/><command name="Sound"/><command name="Box"/><command name="Old"/>
  <command name="Preset"/><command name="Both"/><command name="Child"/><command name="Free"/>
  <command name="Strict"/><command name="Picky"/><command name="Ghost"/>
</engineCommands>
</Zorvane3D>)";

using Messages = std::vector<std::string>;

class SchemaValidatorFixture : public SchemaTest {
 protected:
  // The root carries a name of its own. The default limit of 50 is well above what the tests
  // without a limit produce, so it does not cut their results short.
  Messages validate(const std::string& body, int limit = 50) {
    pugi::xml_document document;
    const std::string source = "<Quillmoor3D name=\"Root\">" + body + "</Quillmoor3D>";
    EXPECT_TRUE(document.load_string(source.c_str())) << source;
    // The document ends with this call; the result holds strings and not nodes, so it remains
    // usable.
    return SchemaValidator::validate(document.document_element(), *schema, limit);
  }

  std::unique_ptr<CodeSchema> schema = load(kValidatorSchema);
};

}  // namespace

// The order is checked as well as the words. An element's child faults are reported at the parent,
// before the walk reaches the children, and attribute faults follow in the order they are written.
// The first Child is inside Level and gives nothing; "Red" fails only through its capital letter.
TEST_F(SchemaValidatorFixture, messagesAreWordedExactly) {
  EXPECT_EQ(validate(R"(<Unlisted/><Old/><Preset/><Level><Child/></Level><Child/>)"
                     R"(<Strict><Level/><Sound/><Box/></Strict>)"
                     R"(<Box target="Ship" color="Red"/>)"),
            (Messages{
                "Unknown command <Unlisted> is not in the schema.",
                "<Old> is not implemented by the engine.",
                "<Preset> is an Asset Library preset, not a runtime command \xE2\x80\x94 use <Shader> instead.",
                "<Child> must be nested directly inside one of [Level], but it is inside <the document root>.",
                "<Strict> may only contain [Box, Sound], not <Level>.",
                "<Strict> must not contain <Sound>.",
                "<Box> target=\"Ship\" must be the name of a <Sound, Level> defined in the document, not a file or "
                "undefined name. Define a <Sound, Level name=\"...\" .../> and reference it by that name.",
                "<Box> color=\"Red\" is not a valid value; allowed: red | green|blue.",
            }));
  EXPECT_EQ(validate(R"(<Picky><Level/></Picky><Box><Child/></Box>)"),
            (Messages{"<Picky> must not contain <Level>.",
                      "<Child> must be nested directly inside one of [Level], but it is inside <Box>."}));
}

// Each of the four elements has exactly one fault, so a limit of 2 is met exactly.
TEST_F(SchemaValidatorFixture, limitOfZeroOrLessReturnsNothing) {
  const std::string faulty = R"(<Unlisted/><Old/><Preset/><Child/>)";
  EXPECT_TRUE(validate(faulty, 0).empty());
  EXPECT_TRUE(validate(faulty, -3).empty());
  EXPECT_EQ(validate(faulty, 2).size(), 2u);
}

// Both breaks three rules. With a limit of 1 the counter runs 1, 0, -1, -2 within that one
// element, and the walk then stops before Old.
TEST_F(SchemaValidatorFixture, elementChecksRunTogetherEvenPastTheLimit) {
  EXPECT_EQ(validate(R"(<Both/><Old/>)", 1),
            (Messages{"<Both> is not implemented by the engine.",
                      "<Both> is an Asset Library preset, not a runtime command \xE2\x80\x94 use <Shader> instead.",
                      "<Both> must be nested directly inside one of [Level], but it is inside <the document root>."}));
}

// The one message about Old comes from the element inside Ghost, since the content of Unlisted is
// not checked. Box gives no message because Ding, although inside Unlisted, was gathered in the
// first pass.
TEST_F(SchemaValidatorFixture, unknownElementIsReportedOnceButItsNamesStillCount) {
  EXPECT_EQ(validate(R"(<Unlisted><Old/><Sound name="Ding"/></Unlisted><Box target="Ding"/><Ghost><Old/></Ghost>)"),
            (Messages{"Unknown command <Unlisted> is not in the schema.",
                      "<Old> is not implemented by the engine."}));
}

TEST_F(SchemaValidatorFixture, attributeChecks) {
  struct Case {
    const char* body;
    std::size_t messages;
  };
  // Each body differs from a valid one in a single respect, so the count alone shows whether that
  // rule applied.
  const Case cases[] = {
      {R"(<Box color="green"/>)", 0},        // spaces around pieces do not matter
      {R"(<Box color=" green"/>)", 1},       // the value itself is not trimmed
      {R"(<Box color=""/>)", 0},             // an empty value is never checked
      {R"(<Box mode="anything"/>)", 0},      // "dynamic" allows every value
      {R"(<Box size="huge"/>)", 0},          // undeclared attributes are not reported
      {R"(<Box COLOR="pink"/>)", 1},         // declarations are found ignoring letter case
      {R"(<Box target=""/>)", 0},
      {R"(<Box target="x"/>)", 1},           // a reference is never checked against values
      {R"(<Box target="Intro"/><Level name="Intro"/>)", 0},  // defined later in the document
      {R"(<Box target="Intro"/><Box name="Intro"/>)", 1},    // defined by another command
      {R"(<Box blank="Intro"/><Level name="Intro"/>)", 1},   // a reference list without a command
  };
  for (const Case& c : cases) EXPECT_EQ(validate(c.body).size(), c.messages) << c.body;
}

TEST_F(SchemaValidatorFixture, nestingChecksUseTheWholeListPieces) {
  // Free may stand at the top because "Level," ends in an empty piece, and inside Level through
  // the first piece. Child has only "Level" and is used inside Level alone.
  EXPECT_TRUE(validate(R"(<Free/><Level><Free/><Child/></Level>)").empty());
  // Sound is second in "Box, Sound", after a space, so the allowed list accepts it only because
  // pieces are trimmed. The one message left is from the forbidden list.
  EXPECT_EQ(validate(R"(<Strict><Box/><Sound/></Strict>)"), (Messages{"<Strict> must not contain <Sound>."}));
}

// Old would be reported as unimplemented anywhere below the root. As the root it gives no message,
// and its child counts as standing at the top level, not inside Old.
TEST_F(SchemaValidatorFixture, rootElementItselfIsNeverChecked) {
  pugi::xml_document document;
  document.load_string(R"(<Old><Child/></Old>)");
  EXPECT_EQ(SchemaValidator::validate(document.document_element(), *schema, 10),
            (Messages{"<Child> must be nested directly inside one of [Level], but it is inside <the document root>."}));
}

TEST_F(SchemaValidatorFixture, nestingQueryFollowsTheSchemaLists) {
  struct Case {
    const char* parent;
    const char* child;
    bool allowed;
  };
  // The Unknown rows show that the rules of the known side still hold: Box has no allowedParents
  // and passes, Child fails by its own list, and Strict refuses Unknown because its allowed
  // children do not name it.
  const Case cases[] = {
      {"Level", "Child", true},    {"Box", "Child", false},      {"", "Child", false},
      {"", "Free", true},          {"Strict", "Box", true},      {"Strict", "Level", false},
      {"Strict", "Sound", false},  {"Picky", "Level", false},    {"Picky", "Box", true},
      {"Unknown", "Box", true},    {"Unknown", "Child", false},  {"Level", "Unknown", true},
      {"Strict", "Unknown", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SchemaValidator::isNestingAllowed(*schema, c.parent, c.child), c.allowed) << c.parent << " > " << c.child;
  }
}

// The schema text sets no maxNestingDepth, so 256 is the value used without one. The 257th Level
// is reported and everything inside it skipped, which leaves one message for 100000 elements. The
// Sound at the bottom still satisfies the reference in Box, so the pass that gathers names has to
// go all the way down, and at this depth a recursive walk could exhaust the stack.
TEST_F(SchemaValidatorFixture, aDocumentNestedPastTheLimitIsReportedOnceAndItsNamesStillCount) {
  std::string body = R"(<Box target="deep"/>)";
  for (int i = 0; i < 100000; ++i) body += "<Level>";
  body += R"(<Sound name="deep"/>)";
  for (int i = 0; i < 100000; ++i) body += "</Level>";
  EXPECT_EQ(validate(body), Messages{"<Level> is nested 257 levels deep; the code schema allows 256 (maxNestingDepth)."});
}
