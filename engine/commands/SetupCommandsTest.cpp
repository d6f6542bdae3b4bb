// The Lua text of the game set-up and shadow set-up commands.
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"
#include "engine/script/ScriptParser.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The test schema: Setup lists frameRate (int), backgroundColor (color),
// muteSound (boolean), a hidden secret and `end`; SetupShadow lists
// shadowQuality (string) and shadowDistance (number), neither with a
// default.
class SetupCommandsTest : public ElementGeneratorTest {
 protected:
  // Gives the generator's own text, without the block that `parseXmlCommand` puts around a
  // command.
  std::string scriptOf(const std::string& xml) { return elementScript(xml); }
};

// The same with the schema the programs ship.
using ShippedSetupCommandsTest = FlowGeneratorTest;

}  // namespace

// The two id lines lead, then the properties follow alphabetically. Sorting by name makes the
// output independent of how the element was edited, so both spellings of the same set-up must give
// identical text.
TEST_F(SetupCommandsTest, setupAssignsEveryListedAttributeInNameOrderWhateverTheElementsOrder) {
  const std::string expected =
      "objects[3] = engine.setup\n"
      "engine.setup.xmlId = 3\n"
      "safeCall(function() engine.setup.backgroundColor = \"#336699\" end)\n"
      "safeCall(function() engine.setup.frameRate = 30 end)\n"
      "safeCall(function() engine.setup.muteSound = 1 end)\n";
  EXPECT_EQ(scriptOf(R"(<Setup id="3" frameRate="30" backgroundColor="#336699" muteSound="true"/>)"), expected);
  EXPECT_EQ(scriptOf(R"(<Setup muteSound="true" backgroundColor="#336699" frameRate="30" id="3"/>)"), expected);
}

// `secret` is hidden and `hideBar` is not in the test schema, so neither gives a line. `end` is a
// Lua keyword: `engine.setup.end` would not parse, while the bracket form does.
TEST_F(SetupCommandsTest, setupLeavesOutWhatTheSchemaHidesOrDoesNotListAndQuotesAReservedName) {
  EXPECT_EQ(scriptOf(R"(<Setup secret="1" hideBar="1" end="2"/>)"),
            "safeCall(function() engine.setup[\"end\"] = 2 end)\n");
  EXPECT_EQ(scriptOf("<Setup/>"), "");
}

// Attribute names match without regard to case, but the Lua property is case-sensitive, so the
// schema's spelling is the one written out.
TEST_F(SetupCommandsTest, setupAssignsUnderTheSchemasSpellingOfAName) {
  EXPECT_EQ(scriptOf(R"(<Setup FrameRate="30"/>)"), "safeCall(function() engine.setup.frameRate = 30 end)\n");
  // One assignment per property: the attribute spelt as the schema spells
  // it wins over another spelling.
  EXPECT_EQ(scriptOf(R"(<Setup frameRate="30" FrameRate="40" FRAMERATE="50"/>)"),
            "safeCall(function() engine.setup.frameRate = 30 end)\n");
  // With no exact spelling present one of the variants still counts; here it is FRAMERATE, which
  // also stands first, so 50 is assigned.
  EXPECT_EQ(scriptOf(R"(<Setup FRAMERATE="50" FrameRate="40"/>)"),
            "safeCall(function() engine.setup.frameRate = 50 end)\n");
}

TEST_F(SetupCommandsTest, anEmptyValueGivesNoLineAndTheOthersStayAndCompile) {
  EXPECT_EQ(scriptOf(R"(<Setup frameRate="" backgroundColor="#336699"/>)"),
            "safeCall(function() engine.setup.backgroundColor = \"#336699\" end)\n");
  // Through the command's compile check: nothing is commented out.
  pugi::xml_node element = load(R"(<Quillmoor3D><Setup frameRate="" backgroundColor="#336699"/></Quillmoor3D>)")
                               .first_child();
  const ScriptResult checked = parser->parseXmlCommand(element);
  // The colour line sits in its protected block untouched, and no error is recorded.
  EXPECT_EQ(checked.script.str(),
            "\n" + inBlock("nil", "safeCall(function() engine.setup.backgroundColor = \"#336699\" end)\n"));
  EXPECT_TRUE(checked.errors.empty());
}

// The generator asks for its two properties by name, so their order is fixed and `other` is never
// looked at. Unlike `Setup`, these assignments stand without a `safeCall` each, and there is no
// `xmlId` line.
TEST_F(SetupCommandsTest, setupShadowWritesIdQualityAndDistanceInThatOrder) {
  const std::string expected =
      "objects[12] = engine.shadowManager\n"
      "engine.shadowManager.shadowQuality = \"Very High\"\n"
      "engine.shadowManager.shadowDistance = 800\n";
  EXPECT_EQ(scriptOf(R"(<SetupShadow id="12" shadowQuality="Very High" shadowDistance="800"/>)"), expected);
  EXPECT_EQ(scriptOf(R"(<SetupShadow shadowDistance="800" other="1" shadowQuality="Very High" id="12"/>)"), expected);
  EXPECT_EQ(scriptOf("<SetupShadow/>"), "");
  // An empty string is a value, written as `""`; compare the number below, which has no text to
  // write.
  EXPECT_EQ(scriptOf(R"(<SetupShadow shadowQuality=""/>)"), "engine.shadowManager.shadowQuality = \"\"\n");
  // A number without a value or a default: no line rather than one that
  // does not compile.
  EXPECT_EQ(scriptOf(R"(<SetupShadow shadowDistance=""/>)"), "");
}

// The id becomes a Lua table index, so it is normalised first: a leading blank, a plus sign and
// leading zeros are dropped, and "007" gives 7. Any minus sign is refused, even in "-0", and so
// are a trailing blank, a fraction and anything above 2147483647, the largest signed 32-bit
// integer.
TEST_F(SetupCommandsTest, onlyAWholeNonNegativeIdUpTo2147483647IndexesObjects) {
  const struct {
    const char* id;
    const char* lua;  // "" when the id gives no lines
  } cases[] = {
      {"3", "3"},
      {" 3", "3"},
      {"+3", "3"},
      {"007", "7"},
      {"0", "0"},
      {"2147483647", "2147483647"},
      {"-3", ""},
      {" -3", ""},
      {"-0", ""},
      {"3.5", ""},
      {"abc", ""},
      {"3 ", ""},
      {"", ""},
      {"2147483648", ""},
      {"12345678901234567890", ""},
  };
  for (const auto& row : cases) {
    const std::string id = row.id;
    const std::string lua = row.lua;
    const std::string setup = scriptOf("<Setup id=\"" + id + "\" frameRate=\"30\"/>");
    const std::string shadow = scriptOf("<SetupShadow id=\"" + id + "\" shadowDistance=\"800\"/>");
    const std::string setupLines = "safeCall(function() engine.setup.frameRate = 30 end)\n";
    const std::string shadowLines = "engine.shadowManager.shadowDistance = 800\n";
    // A refused id costs only the lines that use it; the setting next to it is still assigned.
    if (lua.empty()) {
      EXPECT_EQ(setup, setupLines) << "id '" << id << "'";
      EXPECT_EQ(shadow, shadowLines) << "id '" << id << "'";
    } else {
      // Both commands must accept the same ids, though `Setup` also stores the id in `xmlId` and
      // `SetupShadow` does not.
      EXPECT_EQ(setup, "objects[" + lua + "] = engine.setup\nengine.setup.xmlId = " + lua + "\n" + setupLines)
          << "id '" << id << "'";
      EXPECT_EQ(shadow, "objects[" + lua + "] = engine.shadowManager\n" + shadowLines) << "id '" << id << "'";
    }
  }
}

// Object commands share the rule: "+3" becomes 3 in both places, and a refused id leaves neither
// an `xmlId` nor an `objects` entry.
TEST_F(SetupCommandsTest, anObjectsIdFollowsTheSameRule) {
  EXPECT_THAT(scriptOf(R"(<Cube id="+3"/>)"), HasSubstr("model.xmlId = 3\nobjects[3] = model\n"));
  for (const char* id : {"2147483648", " -3", "12345678901234567890"}) {
    const std::string lua = scriptOf("<Cube id=\"" + std::string(id) + "\"/>");
    EXPECT_THAT(lua, Not(HasSubstr("xmlId"))) << id;
    EXPECT_THAT(lua, Not(HasSubstr("objects["))) << id;
  }
}

// With the shipped schema the empty distance falls back to 3000, where the test schema has no
// default and gives no line. `hideBar` is listed here, so it is assigned, and "false" becomes 0.
TEST_F(ShippedSetupCommandsTest, anEmptyShadowDistanceTakesTheShippedDefault) {
  EXPECT_EQ(scriptOf(R"(<SetupShadow shadowDistance=""/>)").script.str(),
            "engine.shadowManager.shadowDistance = 3000\n");
  EXPECT_EQ(scriptOf(R"(<Setup frameRate="45" enableVSync="false" hideBar="1"/>)").script.str(),
            "safeCall(function() engine.setup.enableVSync = 0 end)\n"
            "safeCall(function() engine.setup.frameRate = 45 end)\n"
            "safeCall(function() engine.setup.hideBar = 1 end)\n");
}
