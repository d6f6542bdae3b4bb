// Attributes the shipped schema marks literal, through whole generated
// programs: each text reaches the running object or the save store exactly
// as typed, whatever names of objects and variables it holds.
#include "engine/document/CodeSchema.h"
#include "engine/script/ElementGeneratorTestFixture.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Names a literal text may hold: objects, a variable, a function, a level.
constexpr const char* kNamedThings = R"(<Cube name="Start"/><Cube name="box"/><Var var="score" value="5"/>
  <Function name="play"/><Level name="Menu"/>)";

// The texts each literal attribute is tried with.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      "Start",
      "score",
      "Press Start to play",
      "Collect the box",
      "",
      "50% off + score * 2 - box.x .. play()",
      "say \"hi\" and 'bye' \\ \\n \\\" ]] [[ ]==] -- end",
      "two\nlines\r\tand a tab",
      "caf\xC3\xA9 \xE2\x98\x85 \xFF",
  };
  return all;
}

// How an element of a command that is no object carries a literal
// attribute (the element with the id "in{n}"), and where the program puts
// its text: `{n}` is the row's number, `{a}` the attribute. An empty text
// gives the schema's default, or no command at all.
struct CommandRow {
  std::string element;
  std::string readBack;
  bool droppedWhenEmpty = false;
};

const std::map<std::string, CommandRow>& commandRows() {
  static const std::map<std::string, CommandRow> rows = {
      {"Save", {R"(<Save id="in{n}" file="f" fileKey="k" value="{n}"/>)", "saved[{n}].{a}"}},
      {"Load", {R"(<Load id="in{n}" file="f" fileKey="k" target="loaded{n}"/>)", "loaded{n}.{a}"}},
      {"LoadAnimation",
       {R"(<Model id="{n}"><LoadAnimation id="in{n}" fileName="walk.md5anim" name="clip"/></Model>)",
        "(objects[{n}].last_loadAnimation or {})[2]", true}},
      {"SetShaderParam",
       {R"(<SetShaderParam id="in{n}" shader="Glow" param="p" value="{n}"/>)", "shaderParams['{n}']"}},
  };
  return rows;
}

std::string filled(std::string text, int row, const std::string& attribute) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{n}", std::to_string(row)},
                                    std::pair<std::string, std::string>{"{a}", attribute}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

class LiteralAttributesTest : public ElementGeneratorTest {
 protected:
  LiteralAttributesTest() : ElementGeneratorTest(true) {}

  struct Literal {
    std::string command;
    std::string attribute;
  };
  std::vector<Literal> literals() {
    std::vector<Literal> found;
    for (const pugi::xml_node& command : parser->schema->getCommands("")) {
      const std::string name = command.attribute("name").value();
      for (const pugi::xml_node& attribute : parser->schema->getAttributes(name, "")) {
        if (CodeSchema::isLiteral(attribute)) found.push_back({name, attribute.attribute("name").value()});
      }
    }
    return found;
  }
  static bool isObject(const pugi::xml_node& command) { return command.attribute("isClassType").as_bool(); }
  // What each expression gives after the program ran while the game
  // plays (saves and loads run only then), which printed no Lua error.
  std::vector<std::string> valuesAfterRunning(const std::string& lua, const std::vector<std::string>& kinds,
                                              std::vector<std::string> expressions) {
    expressions.push_back("table.concat(calls, '\\n')");
    std::vector<std::string> values = valuesAfterMocks("playing = true\n" + lua, kinds, expressions);
    EXPECT_THAT(lines(values.back()), Not(Contains(StartsWith("print")))) << "a Lua error";
    values.pop_back();
    return values;
  }
};

}  // namespace

TEST_F(LiteralAttributesTest, everyLiteralAttributeReachesTheProgramAsTyped) {
  const std::vector<Literal> all = literals();
  // The texts that users see and the keys of saved values, at least.
  std::set<std::pair<std::string, std::string>> marked;
  for (const Literal& literal : all) marked.insert({literal.command, literal.attribute});
  for (const auto& expected : std::vector<std::pair<std::string, std::string>>{
           {"Label", "text"}, {"Message", "text"}, {"Label3D", "text"}, {"Button", "label"},
           {"TextInput", "text"}, {"List", "addItem"}, {"Video", "skipButtonLabel"}, {"Chat", "title"},
           {"PlayersScore", "title"}, {"Save", "file"}, {"Save", "fileKey"}, {"Load", "file"},
           {"Load", "fileKey"}, {"SetShaderParam", "param"}}) {
    EXPECT_EQ(marked.count(expected), 1u) << expected.first << "." << expected.second << " is not literal";
  }

  std::vector<std::string> kinds;
  for (const Literal& literal : all) kinds.push_back(literal.command);
  for (const std::string& text : texts()) {
    SCOPED_TRACE("text: " + text);
    pugi::xml_node root = load(std::string("<Quillmoor3D>") + kNamedThings + "</Quillmoor3D>");
    std::vector<std::string> readBacks;
    std::vector<std::string> expected;
    int row = 100;
    for (const Literal& literal : all) {
      const pugi::xml_node command = parser->schema->getCommand(literal.command);
      pugi::xml_node element;
      if (isObject(command)) {
        element = root.append_child(literal.command.c_str());
        element.append_attribute("id") = row;
        readBacks.push_back("objects[" + std::to_string(row) + "]." + literal.attribute);
        expected.push_back(text);
      } else {
        const auto found = commandRows().find(literal.command);
        ASSERT_NE(found, commandRows().end()) << literal.command << "." << literal.attribute << " has no row here";
        pugi::xml_document piece;
        ASSERT_TRUE(piece.load_string(filled(found->second.element, row, literal.attribute).c_str()));
        root.append_copy(piece.first_child());
        element = byId("in" + std::to_string(row));
        readBacks.push_back(filled(found->second.readBack, row, literal.attribute));
        const std::string fallback = parser->schema->getAttribute(literal.command, literal.attribute)
                                         .attribute("default")
                                         .value();
        expected.push_back(!text.empty() ? text : found->second.droppedWhenEmpty ? "nil" : fallback);
      }
      element.remove_attribute(literal.attribute.c_str());
      element.append_attribute(literal.attribute.c_str()) = text.c_str();
      ++row;
    }
    const std::string lua = program();
    const std::vector<std::string> values = valuesAfterRunning(lua, kinds, readBacks);
    ASSERT_EQ(values.size(), all.size());
    for (std::size_t index = 0; index < all.size(); ++index) {
      EXPECT_EQ(values[index], expected[index]) << all[index].command << "." << all[index].attribute;
    }
  }
}

// What a Set or an expression gives a literal property is still worked out
// when the game runs.
TEST_F(LiteralAttributesTest, aSetOrAnExpressionStillGivesALiteralPropertyAVariablesValue) {
  load(std::string("<Quillmoor3D>") + kNamedThings + R"(
    <Label id="1" name="shown" text="Score: 0"/><Set var="shown.text" value="'Score: ' .. score"/>
    <Label id="2" name="plain" text="0"/><Set var="plain.text" value="score"/>
    <Var var="goal" value="'Collect the ' .. 'box'"/>
    <Button id="3" name="go" label="?"/><Set var="go.label" value="goal"/>
    <Set var="score" value="score + 1"/>
    <Label id="4" name="sum" text="0"/><Set var="sum.text" value="'Score: ' + score"/>
    <Label id="5" name="Start2" text="Start"/><Set var="Start2.text" value="Start2.text .. '!'"/>
  </Quillmoor3D>)");
  const std::string lua = program();
  EXPECT_EQ(valuesAfterRunning(lua, {"Label", "Button"},
                             {"objects[1].text", "objects[2].text", "objects[3].label", "objects[4].text",
                              "objects[5].text"}),
            (std::vector<std::string>{"Score: 5", "5", "Collect the box", "Score: 6", "Start!"}));
}

// Every literal property of an object takes a variable's value from a Set,
// alone and in an expression.
TEST_F(LiteralAttributesTest, aSetGivesEveryLiteralPropertyOfAnObjectAVariablesValue) {
  std::string body;
  std::vector<std::string> kinds;
  std::vector<std::string> readBacks;
  std::vector<std::string> expected;
  int row = 100;
  for (const Literal& literal : literals()) {
    if (!isObject(parser->schema->getCommand(literal.command))) continue;
    kinds.push_back(literal.command);
    for (const auto& [value, shows] : {std::pair<std::string, std::string>{"score", "5"},
                                       std::pair<std::string, std::string>{"'Score: ' .. score", "Score: 5"}}) {
      const std::string object = "o" + std::to_string(row);
      body += "<" + literal.command + " id=\"" + std::to_string(row) + "\" name=\"" + object + "\" " +
              literal.attribute + "=\"score\"/><Set var=\"" + object + "." + literal.attribute + "\" value=\"" +
              value + "\"/>";
      readBacks.push_back("objects[" + std::to_string(row) + "]." + literal.attribute);
      expected.push_back(shows);
      ++row;
    }
  }
  ASSERT_FALSE(kinds.empty());
  load(std::string("<Quillmoor3D>") + kNamedThings + body + "</Quillmoor3D>");
  const std::vector<std::string> values = valuesAfterRunning(program(), kinds, readBacks);
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t index = 0; index < values.size(); ++index) {
    EXPECT_EQ(values[index], expected[index]) << readBacks[index];
  }
}

// A choice an object attribute lists is its text too, beside an object of
// that name.
TEST_F(LiteralAttributesTest, aChoiceOfAnObjectAttributeStaysItsTextBesideAnObjectOfThatName) {
  load(R"(<Quillmoor3D><Cube name="Box"/><Cube name="Shadows"/>
    <Model id="1" collisionShape="Box"/><Cube id="2" shadowType="Shadows"/></Quillmoor3D>)");
  EXPECT_EQ(valuesAfterRunning(program(), {}, {"objects[1].collisionShape", "objects[2].shadowType"}),
            (std::vector<std::string>{"Box", "Shadows"}));
}
