/*
 * Checks how CommandBase reads attributes and turns them into Lua values, and how it names classes
 * and orders child output. Most tests go through probe, on a fixture whose Label is given one
 * attribute after another. The static helpers are tested without a fixture. Conversion depends on
 * the schema type and on the names registered in parser, so tests that vary the names must rebuild
 * them.
 */
#include "engine/script/GeneratorTestFixture.h"
#include "engine/script/ProtectedBlockTestText.h"

#include "engine/document/CodeSchema.h"

#include <algorithm>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class CommandBaseTest : public GeneratorTest {
 protected:
  CommandBaseTest() {
    load(R"(<Quillmoor3D>
      <Cube name="Door" x="1"/>
      <Group>
        <Var var="t"/>
        <Label id="subject"/>
      </Group>
    </Quillmoor3D>)");
    // Collecting needs the loaded scene and makes Door known; score has no element and is added by
    // hand. The variable t comes from the Var ahead of the Label in the same Group.
    parser->collectAllGlobalNames(document);
    parser->addMainVarible("score");
    subject = byId("subject");
  }

  std::string valueOf(const char* attribute, const char* text, CommandBase::ParamType mode = CommandBase::Value,
                      const std::string& fallback = "") {
    // The old attribute goes first, since pugixml would otherwise append a second one of the same
    // name and lookups would keep finding the first.
    subject.remove_attribute(attribute);
    if (text) subject.append_attribute(attribute) = text;
    return probe->getValue(subject, "Label", attribute, mode, fallback);
  }

  pugi::xml_node subject;
};

struct ValueCase {
  const char* attribute;
  // Null leaves the attribute off the element, which is not the same as setting it to an empty
  // string.
  const char* text;
  const char* lua;
  // Whether the object named Door is among the document's names.
  bool doorRegistered = true;
};

}  // namespace

TEST_F(CommandBaseTest, valuesBecomeLuaByTheirSchemaType) {
  // In text attributes 1.5 becomes a number but 5 and -5 become strings, in line with
  // isExpression, which accepts 1.5 and rejects -5. Unknown words in a sum are quoted one by one
  // and then joined with "..".
  const ValueCase cases[] = {
      // Plain words in text attributes are strings; numbers with a dot and
      // names are expressions.
      {"text", "Hello", R"("Hello")"},
      {"text", "1.5", "1.500000"},
      {"text", "5", R"("5")"},
      {"text", "-5", R"("-5")"},
      {"text", "Door.open", R"(main.globalVars["Door"].open)"},
      {"text", "Door.open", R"("Door.open")", false},
      {"text", "Hello + World", R"("Hello" .. "World")"},
      {"text", "main.a.b", R"(main.globalVars["a.b"])"},
      {"text", "score", R"(main.globalVars["score"])"},
      {"text", "t", "t"},
      {"text", "score.upper()", R"(main.globalVars["score"]:upper())"},
      {"text", "t.len()", "t:len()"},
      {"text", "say \"hi\"", R"("say \"hi\"")"},
      {"text", "a\\b", R"("a\\b")"},
      {"text", "two\nlines", R"("two\nlines")"},
      // A choice the schema lists is text, even one that reads as a sum.
      {"keys", "Wasd + Arrows", R"("Wasd + Arrows")"},
      {"keys", "Wasd", R"("Wasd")"},
      {"keys", "Wasd + t", R"("Wasd" .. t)"},
      // Indexes keep their additions; per-second values scale by the frame.
      {"size", "t[\"k\"] + 1", R"(t["k"] + 1)"},
      {"size", "50%", "50*engine.deltaTime"},
      {"text", "50%", "50*engine.deltaTime"},
      // Short lower-case hexadecimal words are never quoted.
      {"size", "cafe + 1", "cafe + 1"},
      {"text", "FF00FF + 1", R"("FF00FF" .. 1)"},
      // Words inside the user's own strings are no references, and a "%"
      // that does not end a value is text.
      {"text", "\"score: \" + score", R"("score: " .. main.globalVars["score"])"},
      {"text", "'t' + t", "'t' .. t"},
      {"text", "50% off", R"("50% off")"},
      {"text", "\"50%\" + t", R"("50%" .. t)"},
      {"size", "t % 2", "t % 2"},
      // Numbers are normalised.
      {"size", "7", "7"},
      {"size", "7.0", "7"},
      {"size", "1e3", "1000"},
      {"size", "0.0000001", "0.000000"},
      {"size", "2.5", "2.500000"},
      {"shape", "1.0", "1"},
      {"visible", "false", "false"},
      {"target", "speed", R"("speed")"},
      {"target", "12", "12"},
      // Absent values: an empty string for text, nothing for numbers, or
      // the schema's default.
      {"text", nullptr, R"("")"},
      {"size", nullptr, ""},
      {"caption", nullptr, R"("Untitled")"},
  };
  for (const ValueCase& row : cases) {
    // The constructor has already registered Door, so without this reset the row that expects
    // "Door.open" as quoted text would get a reference. score is added again for every row.
    parser->resetMainVaribles();
    if (row.doorRegistered) parser->collectAllGlobalNames(document);
    parser->addMainVarible("score");
    EXPECT_EQ(valueOf(row.attribute, row.text), row.lua) << row.attribute << " = " << (row.text ? row.text : "absent") << (row.doorRegistered ? "" : " without Door");
  }
}

TEST_F(CommandBaseTest, codeModeNeverAddsQuotes) {
  EXPECT_EQ(valueOf("text", "Hello", CommandBase::Code), "Hello");
  EXPECT_EQ(valueOf("text", nullptr, CommandBase::Code), "");
  EXPECT_EQ(valueOf("size", nullptr, CommandBase::Code), "");
}

TEST_F(CommandBaseTest, aFallbackStandsForAnAbsentValue) {
  EXPECT_EQ(valueOf("text", nullptr, CommandBase::Value, "Hi"), R"("Hi")");
  // An attribute that is present but empty counts as absent here, and with an empty fallback the
  // schema default is used.
  EXPECT_EQ(valueOf("caption", "", CommandBase::Value, ""), R"("Untitled")");
}

TEST_F(CommandBaseTest, booleanValuesAreOneOrZero) {
  // The answer is the string 1 or 0 whatever the schema type, unlike getValue, which keeps false
  // as a word. The value yes counts as false, and an absent attribute takes the fallback, where an
  // empty one gives 0.
  subject.append_attribute("text") = "true";
  EXPECT_EQ(probe->getBoolValue(subject, "Label", "text", ""), "1");
  subject.append_attribute("visible") = "yes";
  EXPECT_EQ(probe->getBoolValue(subject, "Label", "visible", ""), "0");
  EXPECT_EQ(probe->getBoolValue(subject, "Label", "size", "true"), "1");
  EXPECT_EQ(probe->getBoolValue(subject, "Label", "size", ""), "0");
}

TEST_F(CommandBaseTest, valuesByTypeIgnoreNames) {
  // Only the type counts, so Door.open is quoted for a color although Door is registered. An int
  // is cut, not rounded (12.7 gives 12), and text that is no number passes through. A number keeps
  // its digits as written, without the six decimals getValue would print.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"int", "12.7", "12"},   {"int", "abc", "abc"},   {"number", "16", "16"},
      {"number", "1234567890.12345", "1234567890.12345"}, {"boolean", "yes", "0"},
      {"boolean", "true", "1"}, {"boolean", "1", "1"},  {"color", "Door.open", R"("Door.open")"},
      {"vector", "1 2 3", "1 2 3"}, {"", "x", "x"},     {"fontPicker", "a\"b", R"("a\"b")"},
      {"pickerPlus", "p", "p"}};
  for (const auto& [type, value, lua] : cases) EXPECT_EQ(probe->getValueByType(value, type, false), lua) << type;
  EXPECT_EQ(probe->getValueByType("Textures/Brick.PNG", "picture", true), R"("textures/brick.png")");
  // A path that climbs to a parent folder yields an empty Lua string instead of a name.
  EXPECT_EQ(probe->getValueByType("../secret", "picture", true), R"("")");
}

TEST_F(CommandBaseTest, assetAttributesMapToCacheNamesWithoutResolution) {
  pugi::xml_node cube = document.document_element().child("Cube");
  // The texture value is lower-cased and quoted as a file name without a look at registered names,
  // while score in the x attribute is resolved as usual.
  EXPECT_EQ(probe->getValueByTypeWithPropertyResolution("Brick.PNG", cube, parser->schema->getAttribute("Cube", "texture"),
                                                        true),
            R"("brick.png")");
  EXPECT_EQ(probe->getValueByTypeWithPropertyResolution("score", cube, parser->schema->getAttribute("Cube", "x"), false),
            R"(main.globalVars["score"])");
}

TEST(CommandBaseStatic, numbersPrintAsIntegersOrWithSixDecimals) {
  // Whole numbers print without a decimal point, and negative zero loses its sign. 0.0000001 is
  // not whole, so it takes the six-decimal form and rounds to 0.000000.
  const std::pair<double, const char*> cases[] = {{3, "3"},          {-12, "-12"},       {-0.0, "0"},
                                                   {2.5, "2.500000"}, {0.1, "0.100000"}, {0.0000001, "0.000000"},
                                                   {-1.25, "-1.250000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(CommandBase::formatNumericForLua(value), text) << value;
  // 1e300 has 301 digits, far beyond a 64-bit integer, and must come out in full without an
  // exponent.
  const std::string huge = CommandBase::formatNumericForLua(1e300);
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_TRUE(std::all_of(huge.begin(), huge.end(), [](char c) { return c >= '0' && c <= '9'; }));
  // The suffix is added only where there is no decimal point yet; empty text stays empty.
  EXPECT_EQ(CommandBase::convertToLuaFloat("3"), "3.0");
  EXPECT_EQ(CommandBase::convertToLuaFloat("3.5"), "3.5");
  EXPECT_EQ(CommandBase::convertToLuaFloat(""), "");
}

TEST(CommandBaseStatic, stringTypesAreTheTextLikeOnes) {
  for (const char* type : {"string", "color", "picker", "picture", "code", "fontPicker", "modelPicker"}) {
    EXPECT_TRUE(CommandBase::isStringSchemaType(type)) << type;
  }
  // Names must match in full: picker is a text type, but pickerPlus and pickerByType are not.
  for (const char* type : {"pickerByType", "pickerPlus", "number", "", "boolean"}) {
    EXPECT_FALSE(CommandBase::isStringSchemaType(type)) << type;
  }
}

TEST_F(CommandBaseTest, textClassification) {
  // An optional minus, digits and at most one dot are accepted, and no digit is required, so "."
  // passes. Exponents are refused, so the 1000 that getValue makes of 1e3 cannot rest on this test
  // alone.
  const std::pair<const char*, bool> numeric[] = {{"", false},    {"+", false},    {"-3.5", true}, {"1.2.3", false},
                                                  {"1e5", false}, {".", true},     {"1.", true},   {".5", true},
                                                  {"-.", true},   {" 1", false},   {"0x1", false}};
  for (const auto& [text, expected] : numeric) EXPECT_EQ(probe->isNumeric(text), expected) << text;

  // A dot or an operator makes an expression, except in a plain negative number. Hyphens between
  // hexadecimal groups read as an identifier: a-b is none, since both letters are hexadecimal
  // digits, but x-y is a subtraction.
  const std::pair<const char*, bool> expression[] = {
      {"", false},     {"x", false},     {"x+1", true},  {"Cube1.x", true}, {"-5", false},
      {"-x", true},    {"a-b", false},   {"x-y", true},  {"550e8400-e29b-41d4", false},
      {"1.5", true},   {"-1.5", false},  {"a/b", true},  {"-", true},       {"1-2", false}};
  for (const auto& [text, expected] : expression) EXPECT_EQ(probe->isExpression(text), expected) << text;
}

TEST_F(CommandBaseTest, quotesAreEscapedAndRemoved) {
  // The single quote stays as it is, because the result is meant to stand between double quotes.
  EXPECT_EQ(probe->escapeQuotes("a\t\"b\"\\\n\r'"), "a\\t\\\"b\\\"\\\\\\n\\r'");
  EXPECT_EQ(probe->removeQuotes("\"x\""), "x");
  // Removal needs a quote at both ends, so a lone one is kept; otherwise one character would serve
  // as both.
  EXPECT_EQ(probe->removeQuotes("\""), "\"");
  EXPECT_EQ(probe->removeQuotes("'x'"), "'x'");
}

TEST_F(CommandBaseTest, attributeReadersAnswerWithTheFallback) {
  // An empty attribute exists for hasAttribute and gives getAttValue an empty string, yet the
  // string and boolean readers take the fallback for it. A non-empty value that is not true, such
  // as yes, reads as false even if the fallback is true.
  pugi::xml_node node = load(R"(<E s="" t="text" n="12abc" b="yes" one="1" yes="true"/>)");
  EXPECT_EQ(probe->getStringAttribute(node, "s", "fb"), "fb");
  EXPECT_EQ(probe->getStringAttribute(node, "t", "fb"), "text");
  EXPECT_EQ(probe->getStringAttribute(node, "missing", "fb"), "fb");
  EXPECT_EQ(probe->getIntAttributeAsString(node, "n", 5), "12");
  EXPECT_EQ(probe->getIntAttributeAsString(node, "missing", -5), "-5");
  EXPECT_FALSE(probe->getBoolAttribute(node, "b", true));
  EXPECT_TRUE(probe->getBoolAttribute(node, "one", false));
  EXPECT_TRUE(probe->getBoolAttribute(node, "yes", false));
  EXPECT_TRUE(probe->getBoolAttribute(node, "s", true));
  EXPECT_TRUE(probe->hasAttribute(node, "s"));
  EXPECT_FALSE(probe->hasAttribute(node, "missing"));
  EXPECT_EQ(probe->getAttValue(node, "s", "string", "fb"), R"("")");
  EXPECT_EQ(probe->getAttValue(node, "missing", "number", "2.0"), "2");
}

TEST_F(CommandBaseTest, unlistedAttributesComeFirstInByteOrderThenTheListedOnes) {
  // Byte order puts the capital A ahead of the lower-case names. mass comes last although m sorts
  // before n, because it is the listed one.
  pugi::xml_node node = load(R"(<Cube z="1" name="n" texture="t" Alpha="a" mass="2"/>)");
  std::vector<std::string> names;
  for (const pugi::xml_attribute& attribute : probe->getNodeAttributes(node)) names.emplace_back(attribute.name());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "name", "texture", "z", "mass"}));
}

TEST_F(CommandBaseTest, classNamesComeFromTheNameOrTheCounter) {
  pugi::xml_node root = load(R"(<Root>
    <Animate name="Door"/><Animate/><Animate name="Red Door"/><Animate name="1st"/><Animate name="end"/>
    <Animate name="&#x5D3;&#x5DC;&#x5EA;"/></Root>)");
  std::vector<pugi::xml_node> elements(root.children().begin(), root.children().end());
  EXPECT_EQ(probe->getClassName(elements[0], "Anim"), "AnimDoor");
  // An unnamed element draws on the counter at each call, so the same element gets two different
  // names; a caller that needs the name twice must keep it.
  const std::string first = probe->getClassName(elements[1], "");
  const std::string second = probe->getClassName(elements[1], "");
  EXPECT_EQ(first.rfind("Animate", 0), 0u);
  EXPECT_NE(first, second);
  // Class names are Lua globals, whatever the user named the element.
  EXPECT_EQ(probe->getClassName(elements[2], ""), "Red_Door");
  // A Lua name cannot start with a digit or be a keyword, hence the underscore before 1st and
  // after end.
  EXPECT_EQ(probe->getClassName(elements[3], ""), "_1st");
  EXPECT_EQ(probe->getClassName(elements[4], ""), "end_");
  // Letters outside ASCII become the hexadecimal digits of their UTF-8 bytes: the first letter,
  // U+05D3, is the bytes D7 93.
  EXPECT_EQ(probe->getClassName(elements[5], ""), "D793D79CD7AA");
  pugi::xml_node top = document;
  EXPECT_EQ(probe->getClassName(top, "X"), "main");
}

TEST_F(CommandBaseTest, theCounterRunsOnUntilReset) {
  // The starting value is read rather than assumed, and only the step of one is checked; after a
  // reset the first number is 1.
  const int first = probe->getCounter();
  EXPECT_EQ(probe->getCounter(), first + 1);
  parser->resetCounter();
  EXPECT_EQ(probe->getCounter(), 1);
}

TEST_F(CommandBaseTest, childrenGenerateByTheirSchemaPass) {
  // The raw string needs its own delimiter, because the Lua calls contain a closing bracket
  // followed by a quote, which would end a plain one.
  pugi::xml_node root = load(R"xml(<Root>
    <Pass2 lua="print('2')"/><Pass0 lua="print('0')"/><Unlisted lua="print('u')"/>
    <Pass1 lua="print('1')"/><Pass3 lua="print('3')"/><PassMinus lua="print('-')"/></Root>)xml");
  // Every name gets a generator, so that Pass3 and PassMinus are missing from the result because
  // of their pass and not for want of a generator.
  for (const char* name : {"Pass0", "Pass1", "Pass2", "Pass3", "PassMinus", "Unlisted"}) {
    parser->setGenerator(name, std::make_shared<LuaTextGenerator>());
  }
  const ScriptResult result = probe->parseXmlChilds(root, 3);
  // A limit of 3 runs passes 0, 1 and 2. Unlisted falls into pass 0 and follows Pass0 as it does
  // in the document, while Pass2 comes last although it is written first.
  EXPECT_EQ(result.script, "\n\n" + inBlock("nil", "print('0')\n") + "\n\n" + inBlock("nil", "print('u')\n") + "\n\n" +
                               inBlock("nil", "print('1')\n") + "\n\n" + inBlock("nil", "print('2')\n"));
}
