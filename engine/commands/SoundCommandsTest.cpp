// The Lua text of the sound commands.
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/commands/SoundCommandParser.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;

namespace {

// The test schema: LoadSound lists name and fileName (strings, the file
// name literal text as the shipped schema's asset name is); PlaySound
// lists name (string), volume (number), loops (int), infiniteLoop and
// fadeIn (booleans), a hidden secret, `end` and `a-b` (ints). The id
// counter starts at 12.
class SoundCommandsTest : public ElementGeneratorTest {
 protected:
  // The counter is static and outlives a test, so each test sets it again to get predictable
  // names.
  SoundCommandsTest() { Zorvane3DUtils::id = 12; }

  std::string scriptOf(const std::string& xml) { return elementScript(xml); }
  // The table, its creation line, the assignments given and the closing
  // lines, for the id 12.
  static std::string expected(const std::string& command, const std::string& assignments) {
    // Holds just for the first element generated after the counter is set to 12; a test that
    // generates again sets the counter back before it does.
    const std::string variable = command + "12";
    return variable + " = {\n" + "init = function(self)\n" + "local model = Zrv" + command + ".new()\n" +
           assignments + "model:init()\n" + "end\n" + "}\n" + "safeCall(" + variable + ".init, " + variable + ")\n";
  }
};

// The same with the schema the programs ship.
using ShippedSoundCommandsTest = FlowGeneratorTest;

}  // namespace

// The attributes are written in another order than the expected lines, which are sorted by name:
// fadeIn, loops, name, volume. The fraction 0.5 is rendered with six decimals, while the whole
// numbers stay as they are.
TEST_F(SoundCommandsTest, playSoundCopiesTheListedAttributesInNameOrder) {
  const std::string lua = scriptOf(R"(<PlaySound name="coin" volume="0.5" loops="2" fadeIn="1"/>)");
  EXPECT_EQ(lines(lua), (std::vector<std::string>{
                            "PlaySound12 = {",
                            "init = function(self)",
                            "local model = ZrvPlaySound.new()",
                            "model.fadeIn = 1",
                            "model.loops = 2",
                            "model.name = \"coin\"",
                            "model.volume = 0.500000",
                            "model:init()",
                            "end",
                            "}",
                            "safeCall(PlaySound12.init, PlaySound12)",
                        }));
}

// Only the table name and the Lua type differ from PlaySound; fileName sorts before name although
// the element gives it second.
TEST_F(SoundCommandsTest, loadSoundHasTheSameShapeWithItsOwnType) {
  EXPECT_EQ(scriptOf(R"(<LoadSound name="coin" fileName="coin.wav"/>)"),
            expected("LoadSound", "model.fileName = \"coin.wav\"\nmodel.name = \"coin\"\n"));
}

// The init call has to be there even when there is nothing to assign.
TEST_F(SoundCommandsTest, withoutListedAttributesOnlyTheObjectIsMadeAndFired) {
  EXPECT_EQ(scriptOf("<PlaySound/>"), expected("PlaySound", ""));
  // The previous call drew 12, so without this the next table would be PlaySound13 and the
  // comparison would fail.
  Zorvane3DUtils::id = 12;
  // A hidden attribute and one the schema does not know are both dropped without a line.
  EXPECT_EQ(scriptOf(R"(<PlaySound secret="1" pitch="2"/>)"), expected("PlaySound", ""));
  Zorvane3DUtils::id = 12;
  EXPECT_EQ(scriptOf("<LoadSound/>"), expected("LoadSound", ""));
}

// Neither model.end nor model.a-b would work in Lua: end is a keyword, and the second reads as a
// subtraction. The a-b line comes first because of the name order.
TEST_F(SoundCommandsTest, aReservedWordOrPunctuatedNameIsAssignedThroughABracketedKey) {
  EXPECT_EQ(scriptOf(R"(<PlaySound end="2" a-b="3"/>)"), expected("PlaySound", "model[\"a-b\"] = 3\nmodel[\"end\"] = 2\n"));
}

// In name order infiniteLoop would come before loops. The generator moves it behind all the others
// and leaves their order alone, hence loops, name, infiniteLoop.
TEST_F(SoundCommandsTest, aSetInfiniteLoopIsAssignedLastSoALoopCountCannotUndoIt) {
  EXPECT_EQ(scriptOf(R"(<PlaySound name="coin" infiniteLoop="1" loops="0"/>)"),
            expected("PlaySound", "model.loops = 0\nmodel.name = \"coin\"\nmodel.infiniteLoop = 1\n"));
  Zorvane3DUtils::id = 12;
  // A loop count of -1 given directly passes through as a plain number and adds no infiniteLoop
  // line.
  EXPECT_EQ(scriptOf(R"(<PlaySound loops="-1"/>)"), expected("PlaySound", "model.loops = -1\n"));
}

// An empty volume must not turn into "model.volume = " with nothing after it, which would not
// compile.
TEST_F(SoundCommandsTest, anEmptyValueGivesNoLineAndTheCommandStillCompiles) {
  EXPECT_EQ(scriptOf(R"(<PlaySound name="coin" volume=""/>)"), expected("PlaySound", "model.name = \"coin\"\n"));
  pugi::xml_node element = load(R"(<Quillmoor3D><PlaySound name="coin" volume=""/></Quillmoor3D>)").first_child();
  // This path also checks the generated text, unlike the bare generator text compared above.
  const ScriptResult checked = parser->parseXmlCommand(element);
  EXPECT_TRUE(checked.errors.empty());
  EXPECT_THAT(checked.script.str(), HasSubstr("\nmodel:init()\n"));
  // Rejected code is commented out with "--", so its absence shows that the whole command was
  // kept.
  EXPECT_THAT(checked.script.str(), ::testing::Not(HasSubstr("--")));
}

// Lua field names are case-sensitive, so copying the element's own spelling would set fields named
// Volume and NAME instead.
TEST_F(SoundCommandsTest, aNameSpeltInAnotherCaseIsAssignedUnderTheSchemasSpelling) {
  EXPECT_EQ(scriptOf(R"(<PlaySound Volume="0.5" NAME="coin"/>)"),
            expected("PlaySound", "model.name = \"coin\"\nmodel.volume = 0.500000\n"));
}

// The first element takes 12 and the counter moves on to 13 for the second. Each table is also
// started by a call of its own.
TEST_F(SoundCommandsTest, twoElementsGiveTwoGlobals) {
  load(R"(<Quillmoor3D><PlaySound name="a"/><PlaySound name="b"/></Quillmoor3D>)");
  const std::string lua = program();
  EXPECT_THAT(lua, HasSubstr("PlaySound12 = {"));
  EXPECT_THAT(lua, HasSubstr("safeCall(PlaySound12.init, PlaySound12)"));
  EXPECT_THAT(lua, HasSubstr("PlaySound13 = {"));
  EXPECT_THAT(lua, HasSubstr("safeCall(PlaySound13.init, PlaySound13)"));
}

// Registers the PlaySound generator under a name that is missing from the schema, so getScript
// finds no command and returns at once.
TEST_F(SoundCommandsTest, aCommandTheSchemaDoesNotDescribeGivesNothingAndDrawsNoId) {
  parser->setGenerator("Unlisted", std::make_shared<PlaySoundParser>());
  pugi::xml_node element = load(R"(<Quillmoor3D><Unlisted name="coin"/></Quillmoor3D>)").first_child();
  const ScriptParser::GenerationScope scope(*parser);
  // The generator is called directly, so the empty text is its own answer and not the result of a
  // later step.
  EXPECT_EQ(parser->generator("Unlisted").getScript("Unlisted", element).script.str(), "");
  // The counter still stands at 12 because the early return comes before the id is drawn.
  EXPECT_EQ(Zorvane3DUtils::id, 12);
}

// Upper case in a plain file name is lowered, as Coin.WAV shows. With the "local:" prefix the
// colon becomes an underscore and the case of the name stays, giving local_Coin.wav.
TEST_F(ShippedSoundCommandsTest, theShippedSchemaMapsTheSoundFileToItsCacheName) {
  const struct {
    const char* fileName;
    const char* cacheName;
  } cases[] = {{"coin.wav", "coin.wav"}, {"Coin.WAV", "coin.wav"}, {"local:Coin.wav", "local_Coin.wav"}};
  for (const auto& row : cases) {
    // Set anew for each row, since all rows expect the table LoadSound12.
    Zorvane3DUtils::id = 12;
    const std::string lua =
        scriptOf("<LoadSound name=\"coin\" fileName=\"" + std::string(row.fileName) + "\"/>").script.str();
    EXPECT_EQ(lua, "LoadSound12 = {\ninit = function(self)\nlocal model = ZrvLoadSound.new()\n"
                   "model.fileName = \"" + std::string(row.cacheName) + "\"\nmodel.name = \"coin\"\n"
                   "model:init()\nend\n}\nsafeCall(LoadSound12.init, LoadSound12)\n")
        << row.fileName;
  }
}

// The element sets eleven attributes and the text is compared whole, so one that the shipped
// schema stopped listing would lose its line and fail the test.
TEST_F(ShippedSoundCommandsTest, theShippedPlaySoundListsEveryPropertyOfTheLuaType) {
  Zorvane3DUtils::id = 12;
  const std::string lua =
      scriptOf(R"(<PlaySound name="coin" volume="0.5" startTime="0" loops="0" infiniteLoop="1" allowMultiple="0"
                  allowInterrupt="1" fadeIn="0" fadeInDuration="250" fadeOut="1" fadeOutDuration="500"/>)")
          .script.str();
  // The lines are in name order apart from infiniteLoop, which would stand before loops but is
  // moved to the end.
  EXPECT_EQ(lua,
            "PlaySound12 = {\ninit = function(self)\nlocal model = ZrvPlaySound.new()\n"
            "model.allowInterrupt = 1\nmodel.allowMultiple = 0\nmodel.fadeIn = 0\nmodel.fadeInDuration = 250\n"
            "model.fadeOut = 1\nmodel.fadeOutDuration = 500\nmodel.loops = 0\nmodel.name = \"coin\"\n"
            "model.startTime = 0\nmodel.volume = 0.500000\nmodel.infiniteLoop = 1\n"
            "model:init()\nend\n}\nsafeCall(PlaySound12.init, PlaySound12)\n");
}
