/*
 * Checks the Lua that the object generator writes for scene elements. Each test builds a small XML
 * document, generates one element, one command or the whole document, and then compares the text,
 * compiles it, or runs it against mock engine objects and compares the recorded calls. Class names
 * in the text end in a number drawn from the shared counter Zorvane3DUtils::id, so tests that
 * spell out a class name set that counter just before generating. The last fixture repeats the
 * compile and error checks on the shipped schema.
 */
#include "engine/script/ClassBaseParser.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/ElementGeneratorTestFixture.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>
#include <regex>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Ends each line with a newline, the last included, so the result can be compared with a whole
// script. An empty entry becomes a blank line: {"a", ""} gives "a\n\n".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The opening that every object class shares, up to the main entry. The parent's node is looked
// for in a fixed order: the parent's own getNode, then its model's node, then the node it was
// itself attached under, else nil. `className` carries the number (Group20), `kind` is the bare
// element name that completes the "Zrv" type.
std::vector<std::string> header(const std::string& className, const std::string& kind) {
  return {className + " = {",
          "init = function(self, parent, guid, playerGuid)",
          "self.parent = parent",
          "if parent and parent.getNode then",
          "self.parentNode = parent:getNode()",
          "elseif parent and parent.model then",
          "self.parentNode = parent.model:getNode()",
          "elseif parent and parent.parentNode then",
          "self.parentNode = parent.parentNode",
          "else",
          "self.parentNode = nil",
          "end",
          "local model = Zrv" + kind + ".new()",
          "self.model = model",
          "main." + className + "Model = model"};
}

// Flattens the parts in order, so a nested object's lines can be set between the first and last
// lines of its parent.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Adds text-level helpers to the shared generator fixture; both work on the script alone and drop
// any errors the generation returned.
class ClassBaseParserTest : public ElementGeneratorTest {
 protected:
  // The text of one element, generated alone.
  std::string lua(const std::string& xml) {
    // The element passed in must carry id="1", because that is the id generated on the next line.
    load("<Quillmoor3D>" + xml + "</Quillmoor3D>");
    return generate("1").script;
  }
  // Matches a complete line, so a statement with anything before or after it does not count as
  // found.
  bool hasLine(const std::string& text, const std::string& line) {
    const auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
  }
};

// Pins the full text of a parent and child. The group takes number 20 and the cube 21, because a
// class takes its number before its children are generated. `x` is set before init, while `finish`
// is an after-children attribute: the group's comes after the cube's whole block.
TEST_F(ClassBaseParserTest, groupHoldingACubeIsGeneratedAsTheWorkedExample) {
  load(R"(<Quillmoor3D><Level name="Start">
            <Group id="4" x="1" finish="2"><Cube id="5" x="3" finish="4"/></Group>
          </Level></Quillmoor3D>)");
  Zorvane3DUtils::id = 20;
  const std::string text = generate("4").script;

  // The cube's lines sit inside the group's init function, so `self` in the cube's init call is
  // the group's table and becomes the cube's parent. The ids in xmlId and `objects` come from the
  // document and have nothing to do with the class numbers.
  const std::vector<std::string> expected = concat({
      header("Group20", "Group"),
      {"model.level = \"Start\"", "model.xmlId = 4", "objects[4] = model", "safeCall(function() model.x = 1 end)",
       "model.gizmoEnabled = isRunning() and 0 or 1", "model:init()", "model:addToScene(self.parentNode)", "", "",
       "", "_zrv_runBlock(5, function()"},
      header("Cube21", "Cube"),
      {"model.level = \"Start\"", "model.xmlId = 5", "objects[5] = model", "safeCall(function() model.x = 3 end)",
       "model.gizmoEnabled = isRunning() and 0 or 1", "model:init()", "model:addToScene(self.parentNode)", "",
       "safeCall(function() model.finish = 4 end)", "end", "}", "safeCall(Cube21.init, Cube21, self)", "end)"},
      {"safeCall(function() model.finish = 2 end)", "end", "}", "safeCall(Group20.init, Group20, self)"},
  });
  EXPECT_EQ(text, joined(expected));
}

// Runs the program to prove the order at run time. The group is attached before the cube is
// created, which is why the cube finds "node4" to attach to. The statement after the cube still
// sees the group, since the cube's `model` is local to its own init.
TEST_F(ClassBaseParserTest, objectsRunInTheOrderOfTheirInit) {
  load(R"xml(<Quillmoor3D><Level name="Start">
            <Group id="4" name="Crate" x="1" finish="2">
              <Cube id="5" x="3" finish="4"/>
              <Probe lua="print('statement sees ' .. model.kind)"/>
            </Group>
          </Level></Quillmoor3D>)xml");
  const std::vector<std::string> calls = runWithMocks(program());
  // gizmoEnabled comes out as 1 because the mocked isRunning() is not true. The form `isRunning()
  // and 0 or 1` works since 0 counts as true in Lua, so a running game would give 0.
  EXPECT_THAT(calls, ElementsAreArray({
                         "addLevel(\"Start\")",
                         "Group.new()",
                         "Group.level = \"Start\"",
                         "Group.xmlId = 4",
                         "Group.name = \"Crate\"",
                         "Group.x = 1",
                         "Group.gizmoEnabled = 1",
                         "Group:init()",
                         "Group:addToScene(nil)",
                         "Cube.new()",
                         "Cube.level = \"Start\"",
                         "Cube.xmlId = 5",
                         "Cube.x = 3",
                         "Cube.gizmoEnabled = 1",
                         "Cube:init()",
                         "Cube:addToScene(\"node4\")",
                         "Cube.finish = 4",
                         "print statement sees Group",
                         "Group.finish = 2",
                     }));
}

// With the counter at 7 the group is Group7 and the cube Cube8. The same object must be found
// through `objects`, through its name in main.globalVars and through its class entry in main.
TEST_F(ClassBaseParserTest, objectsAreReachableByIdByNameAndFromMain) {
  load(R"(<Quillmoor3D><Group id="4" name="Crate"><Cube id="5"/></Group></Quillmoor3D>)");
  Zorvane3DUtils::id = 7;
  // Appended to the program, so the checks run after every object exists. Cube8.parentNode is
  // 'node4' because the group's document id is 4.
  const std::string checks =
      "\nassert(objects[4].kind == 'Group' and objects[5].kind == 'Cube')"
      "\nassert(main.globalVars.Crate == objects[4])"
      "\nassert(main.Group7Model == objects[4] and main.Cube8Model == objects[5])"
      "\nassert(Cube8.parent == Group7 and Cube8.parentNode == 'node4')";
  const std::vector<std::string> calls = runWithMocks(program() + checks);
  EXPECT_THAT(calls, Not(::testing::Contains(::testing::StartsWith("print"))));
}

// The name given to getScript decides, not the tag of the node: a real Cube node passed under an
// unknown name gives neither text nor an error.
TEST_F(ClassBaseParserTest, anElementTheSchemaDoesNotKnowGivesNothing) {
  load(R"(<Quillmoor3D><Cube id="1" x="1"/></Quillmoor3D>)");
  pugi::xml_node cube = byId("1");
  const ScriptResult result = parser->generator("Cube").getScript("Unknown", cube);
  EXPECT_EQ(result.script, "");
  EXPECT_TRUE(result.errors.empty());
}

// Class tables are Lua globals, so two objects sharing a number would overwrite each other.
// Generating the same node twice must therefore differ, and only in the number: with the digits
// replaced by N both texts are equal.
TEST_F(ClassBaseParserTest, everyGenerationTakesANewClassNumber) {
  load(R"(<Quillmoor3D><Cube id="1" x="1"/></Quillmoor3D>)");
  const std::string first = generate("1").script;
  const std::string second = generate("1").script;
  EXPECT_NE(first, second);
  const std::regex number("Cube[0-9]+");
  EXPECT_EQ(std::regex_replace(first, number, "CubeN"), std::regex_replace(second, number, "CubeN"));
}

// guidId wins over guid, and an empty guidId falls back to guid. "yes" and "1" make the instance
// flag true; "no", "0" and a missing attribute make it false. In the last case the guid is a q, a
// quote and a backslash, and both special characters must come out escaped in the Lua string.
TEST_F(ClassBaseParserTest, documentGuidsRegisterTheObjectForMultiplayer) {
  struct Case {
    const char* attributes;
    const char* guid;
    const char* instance;
  };
  const Case cases[] = {
      {R"(guid="g-1")", "g-1", "false"},
      {R"(guidId="g-2" guid="g-1")", "g-2", "false"},
      {R"(guidId="" guid="g-1")", "g-1", "false"},
      {R"(guidId="g-3" multiPlayerInstance="yes")", "g-3", "true"},
      {R"(guidId="g-3" multiPlayerInstance="1")", "g-3", "true"},
      {R"(guidId="g-3" multiPlayerInstance="no")", "g-3", "false"},
      {R"(guidId="g-3" multiPlayerInstance="0")", "g-3", "false"},
      {R"(guidId="q&quot;\")", "q\\\"\\\\", "false"},
  };
  for (const Case& c : cases) {
    // Set again for each case, since the expected ending names Cube3 every time.
    Zorvane3DUtils::id = 3;
    const std::string text = lua(std::string(R"(<Cube id="1" )") + c.attributes + "/>");
    const std::string guid = c.guid;
    EXPECT_TRUE(hasLine(text, "safeCall(function() engine.multiplayer:setObjectGuid(model, guid or \"\", \"" + guid +
                                  "\", " + c.instance + ") end)"))
        << c.attributes << "\n" << text;
    EXPECT_TRUE(hasLine(text, "safeCall(function() engine.multiplayer:setObjectPlayerGuid(model, playerGuid or \"\") end)"))
        << c.attributes;
    // The template entry stands between the end of the class table and the init call, so the class
    // is already registered when its first object is created.
    const std::string ending = "}\nmultiplayerTemplates[\"" + guid + "\"] = {classObj = Cube3}\nsafeCall(Cube3.init, Cube3, self)\n";
    EXPECT_TRUE(text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
        << c.attributes << "\n" << text;
  }
}

// Two empty guids count as none: the text then has no setObjectGuid call and no template entry,
// and the init call follows the table directly.
TEST_F(ClassBaseParserTest, withoutAGuidThereIsNoMultiplayerLine) {
  Zorvane3DUtils::id = 3;
  const std::string text = lua(R"(<Cube id="1" guidId="" guid=""/>)");
  EXPECT_THAT(text, Not(HasSubstr("multiplayer")));
  EXPECT_THAT(text, ::testing::EndsWith("end\n}\nsafeCall(Cube3.init, Cube3, self)\n"));
}

// The generated init call passes only the parent, so the `guid` and `playerGuid` parameters are
// nil and reach the engine as empty strings. The document's guid travels separately, as the second
// argument.
TEST_F(ClassBaseParserTest, theDocumentGuidReachesTheEngineAsTheOriginalGuid) {
  load(R"(<Quillmoor3D><Cube id="1" guidId="g-7" multiPlayerInstance="true"/></Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program() + "\nassert(multiplayerTemplates['g-7'].classObj.init)");
  EXPECT_THAT(calls, ::testing::IsSupersetOf({"Cube:setObjectGuid(\"\", \"g-7\", true)", "Cube:setObjectPlayerGuid(\"\")"}));
}

// The id is written as a bare Lua number and used as a table index, so only a whole non-negative
// number is accepted. "+7" is normalised to 7; "-3", "4a", an empty and a missing id leave out
// both the xmlId line and the `objects` line, yet the object is still generated and compiles.
TEST_F(ClassBaseParserTest, onlyAPlainNonNegativeIdIndexesTheObject) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(id="12")", "12"}, {R"(id="+7")", "7"}, {R"(id="-3")", nullptr},
      {R"(id="4a")", nullptr}, {R"(id="")", nullptr}, {"", nullptr},
  };
  for (const auto& [attributes, id] : cases) {
    // The cube is reached by its position, because some cases leave it without an id to look up.
    load(std::string("<Quillmoor3D><Group><Cube ") + attributes + "/></Group></Quillmoor3D>");
    pugi::xml_node cube = document.document_element().first_child().first_child();
    const std::string text = parser->generator("Cube").getScript("Cube", cube).script;
    EXPECT_EQ(luacCheck(text), "") << text;
    if (id) {
      EXPECT_TRUE(hasLine(text, std::string("model.xmlId = ") + id)) << attributes;
      EXPECT_TRUE(hasLine(text, std::string("objects[") + id + "] = model")) << attributes;
    } else {
      EXPECT_THAT(text, Not(HasSubstr("xmlId"))) << attributes;
      EXPECT_THAT(text, Not(HasSubstr("objects["))) << attributes;
    }
  }
}

// Attributes the schema hides or does not know give no line. A non-empty `size` suppresses
// `width`, while an empty one leaves it alone. `end` is a Lua keyword, so it needs the bracket
// form; model.end would not compile. An empty `x` writes nothing, and a text attribute is quoted
// where a number is not.
TEST_F(ClassBaseParserTest, attributesFollowTheSchemaFlags) {
  struct Case {
    const char* attributes;
    const char* line;  // the line wanted, or nullptr for none
    const char* absent;  // text that must not appear
  };
  const Case cases[] = {
      {R"(secret="5")", nullptr, "secret"},
      {R"(unknown="5")", nullptr, "unknown"},
      {R"(width="5" size="9")", "safeCall(function() model.size = 9 end)", "width"},
      {R"(width="5" size="")", "safeCall(function() model.width = 5 end)", nullptr},
      {R"(width="5")", "safeCall(function() model.width = 5 end)", nullptr},
      {R"(end="2")", "safeCall(function() model[\"end\"] = 2 end)", nullptr},
      {R"(x="")", nullptr, "model.x ="},
      {R"(text="Hello")", "safeCall(function() model.text = \"Hello\" end)", nullptr},
      {R"(X="4")", "safeCall(function() model.X = 4 end)", nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = lua(std::string(R"(<Image id="1" )") + c.attributes + "/>");
    if (c.line) {
      EXPECT_TRUE(hasLine(text, c.line)) << c.attributes << "\n" << text;
    }
    // Searched for in the whole text rather than line by line, so the word may not turn up in any
    // other form either.
    if (c.absent) {
      EXPECT_THAT(text, Not(HasSubstr(c.absent))) << c.attributes;
    }
  }
}

// What counts is whether the attribute is present, not whether it has a value: texture="" is
// assigned as an empty string and keeps the default "stone.jpg" out. A given file name is written
// in lower case, so Wood.PNG becomes wood.png.
TEST_F(ClassBaseParserTest, assetDefaultsFillOnlyAttributesTheElementLacks) {
  const std::string absent = lua(R"(<Image id="1"/>)");
  EXPECT_TRUE(hasLine(absent, "safeCall(function() model.texture = \"stone.jpg\" end)")) << absent;
  EXPECT_THAT(absent, Not(HasSubstr("model.mask")));

  const std::string empty = lua(R"(<Image id="1" texture=""/>)");
  EXPECT_TRUE(hasLine(empty, "safeCall(function() model.texture = \"\" end)")) << empty;
  EXPECT_THAT(empty, Not(HasSubstr("stone.jpg")));

  const std::string own = lua(R"(<Image id="1" texture="Wood.PNG"/>)");
  EXPECT_TRUE(hasLine(own, "safeCall(function() model.texture = \"wood.png\" end)")) << own;
  EXPECT_THAT(own, Not(HasSubstr("stone.jpg")));
}

// The default for `texture` belongs to the first pass, before the gizmo flag, and the one for
// `overlay` to the pass after the children. A missing fragment is found at npos, the largest
// position, so it fails wherever it stands on the left of a comparison.
TEST_F(ClassBaseParserTest, afterChildrenAttributesFollowTheChildren) {
  const std::string text = lua(R"(<Image id="1" x="2"><Probe lua="-- child"/></Image>)");
  const auto at = [&](const std::string& fragment) { return text.find(fragment); };
  EXPECT_LT(at("model.x = 2"), at("model.texture = \"stone.jpg\""));
  EXPECT_LT(at("model.texture = \"stone.jpg\""), at("model.gizmoEnabled"));
  EXPECT_LT(at("model:addToScene"), at("-- child"));
  EXPECT_LT(at("-- child"), at("model.overlay = \"glow.png\""));
  EXPECT_LT(at("model.overlay = \"glow.png\""), at("end\n}\n"));
}

// A name gives two lines, the attribute and then the entry in main.globalVars. A PointLight still
// gets its name but makes no entry.
TEST_F(ClassBaseParserTest, aNameRegistersTheObjectUnlessTheCommandSaysNot) {
  const std::string named = lua(R"(<Cube id="1" name="Door"/>)");
  EXPECT_THAT(named, HasSubstr("safeCall(function() model.name = \"Door\" end)\n"
                               "safeCall(function() main.globalVars[\"Door\"] = model end)\n"));

  const std::string light = lua(R"(<PointLight id="1" name="Sun"/>)");
  EXPECT_THAT(light, HasSubstr("safeCall(function() model.name = \"Sun\" end)\n"));
  EXPECT_THAT(light, Not(HasSubstr("globalVars")));
}

// The name holds a quote and ends in a backslash. Unescaped, either would break the string
// literal, both in the name assignment and in the globalVars key, and the object would be lost.
TEST_F(ClassBaseParserTest, aQuoteInANameKeepsTheObject) {
  load(R"(<Quillmoor3D><Cube id="1" name="Big &quot;Box\"/></Quillmoor3D>)");
  const std::vector<std::string> calls =
      runWithMocks(program() + "\nassert(main.globalVars['Big \"Box\\\\'] == objects[1])");
  EXPECT_THAT(calls, ::testing::Contains("Cube:init()"));
  EXPECT_THAT(calls, Not(::testing::Contains(::testing::StartsWith("print"))));
}

// The blank line marks where the children would stand, and it is there even without any.
// After-children attributes follow it, still inside init.
TEST_F(ClassBaseParserTest, anObjectWithoutChildrenHasOneEmptyLineAfterItsAttachment) {
  Zorvane3DUtils::id = 1;
  const std::string text = lua(R"(<Cube id="1" finish="3"/>)");
  EXPECT_THAT(text, ::testing::EndsWith("model:init()\nmodel:addToScene(self.parentNode)\n\n"
                                        "safeCall(function() model.finish = 3 end)\nend\n}\n"
                                        "safeCall(Cube1.init, Cube1, self)\n"));
}

// A child's errors are added to its parent's result in document order, so the broken statement
// comes first and the unbuilt generator second. The broken statement is replaced by an error
// comment and the group around it is still generated. The line records here are all the Probe's.
TEST_F(ClassBaseParserTest, nestedElementsBringTheirErrorsAndLines) {
  load(R"(<Quillmoor3D><Group id="1"><Probe lua="x = = 1"/><Pending/></Group></Quillmoor3D>)");
  const ScriptResult result = generate("1");
  EXPECT_THAT(result.script, HasSubstr("-- [ERROR at Probe:"));
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_STREQ(result.errors[0].node.name(), "Probe");
  EXPECT_EQ(result.errors[0].message, "unexpected symbol near '='");
  EXPECT_EQ(result.errors[1].message, "The generator of 'Pending' is not built yet");
  EXPECT_FALSE(result.lines.empty());
  for (const ScriptLine& line : result.lines) EXPECT_EQ(line.commandName, "Probe");
}

// An object generator that fails once its children are made.
class FailingAfterChildren final : public ClassBaseParser {
 public:
  // The base class runs first, so the group's opening and the child's text and line records are
  // already in the result when the exception is thrown. What is still to come is the
  // after-children pass and the end of the class.
  void emitChildren(pugi::xml_node& element, ScriptResult& result) override {
    ClassBaseParser::emitChildren(element, result);
    throw std::runtime_error("out of room");
  }
};

// Half an object would not compile, so everything made before the failure is kept only as Lua
// comments. The exception ends up as one error carrying its message, not as a throw from
// parseXmlCommand.
TEST_F(ClassBaseParserTest, aFailingObjectKeepsItsLineRecordsAsCommentsAndTheNextObjectStartsClean) {
  pugi::xml_node root = load(R"(<Quillmoor3D><Group id="1"><Probe lua="y = 2"/></Group><Cube id="2"/></Quillmoor3D>)");
  // Replaces the generator for Group in this parser only by name; the Cube that follows keeps its
  // usual one.
  parser->setGenerator("Group", std::make_shared<FailingAfterChildren>());
  pugi::xml_node group = byId("1");
  const ScriptResult failed = parser->parseXmlCommand(group);
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(failed.errors[0].message, "out of room");
  EXPECT_EQ(luacCheck(failed.script), "");
  // Every line made before the failure, the object's own and its child's.
  ASSERT_GE(failed.lines.size(), header("Group1", "Group").size() + 1);
  // The error comment comes before the commented-out lines, so the cause is read first.
  EXPECT_THAT(failed.lines.front().text, HasSubstr("-- [ERROR at Group:"));
  // Records made for the child are reassigned too: their command, source offset and error text are
  // now those of the Group that failed, even for "y = 2".
  for (const ScriptLine& line : failed.lines) {
    EXPECT_EQ(line.commandName, "Group");
    EXPECT_EQ(line.sourceOffset, sourceOffsetOf(group));
    EXPECT_EQ(line.errorText, "out of room");
    EXPECT_THAT(line.text, HasSubstr("-- ")) << line.text;
  }
  EXPECT_TRUE(std::any_of(failed.lines.begin(), failed.lines.end(),
                          [](const ScriptLine& line) { return line.text == "-- y = 2"; }));

  pugi::xml_node cube = root.child("Cube");
  // The same parser goes straight on to a sibling. Nothing of the failed Group may remain, neither
  // its name nor its error text.
  const ScriptResult next = parser->parseXmlCommand(cube);
  EXPECT_TRUE(next.errors.empty());
  ASSERT_FALSE(next.lines.empty());
  for (const ScriptLine& line : next.lines) {
    EXPECT_EQ(line.commandName, "Cube");
    EXPECT_EQ(line.errorText, "");
  }
}

// Every object element of the shipped schema, with each of its attributes
// set, generates Lua the stock compiler accepts.
class ShippedSchemaObjectsTest : public ElementGeneratorTest {
 protected:
  ShippedSchemaObjectsTest() : ElementGeneratorTest(true) {}
};

// Catches a schema entry whose name or default value would produce Lua that does not compile. All
// kinds go into one document and are compiled together.
TEST_F(ShippedSchemaObjectsTest, everyObjectKindCompilesWithAllItsAttributes) {
  const char* const kinds[] = {"Cube", "Cylinder", "Plane", "Sphere", "Cone", "Torus", "Knot", "Group", "Merge",
                               "Label3D", "Model", "Charictar", "Vehicle", "SubModel", "SkyBox", "Water", "Terrain",
                               "PointLight", "DirectionalLight", "SpotLight", "Material", "Fog", "Image", "Rectangle",
                               "Label", "Message", "Button", "Joystick", "RoundButton", "TextInput", "List", "Video",
                               "Chat", "PlayersScore", "Shader"};
  pugi::xml_node root = load("<Quillmoor3D/>");
  int id = 1;
  for (const char* kind : kinds) {
    pugi::xml_node element = root.append_child(kind);
    // Each element gets its own id, so no two objects share an entry in `objects`.
    element.append_attribute("id") = id++;
    for (const pugi::xml_node& attribute : parser->schema->getAttributes(kind, "")) {
      const std::string name = attribute.attribute("name").value();
      // Skips attributes already set, which keeps the id given above.
      if (name.empty() || element.attribute(name.c_str())) continue;
      const std::string fallback = attribute.attribute("default").value();
      // Uses the schema's default where there is one, as it should be a legal value for that
      // attribute, and "1" otherwise.
      element.append_attribute(name.c_str()) = fallback.empty() ? "1" : fallback.c_str();
    }
  }
  const ScriptResult result = parser->getScript(&document);
  EXPECT_EQ(luacCheck(result.script), "");
  EXPECT_THAT(result.script, Not(HasSubstr("-- [ERROR at ")));
  // An element that was silently dropped would also leave compiling text, so each kind's creation
  // line is looked for as well.
  for (const char* kind : kinds) {
    EXPECT_THAT(result.script, HasSubstr(std::string("local model = Zrv") + kind + ".new()\n")) << kind;
  }
}

// The same cube is generated inside a level and at the top of the document, through two different
// entry points. Both must report one error that names the Cube, not the Level, and the attribute
// at fault, although `name` and `y` on the same element are fine.
TEST_F(ShippedSchemaObjectsTest, aValueThatBreaksAnObjectIsItsErrorNamingTheAttributeInBothForms) {
  struct Case {
    const char* attributes;
    const char* attribute;
    const char* message;
  };
  // An expression is a legal number; an unfinished long string fails only
  // at the text's end, which holds no value.
  for (const Case& c : {Case{R"(x="-20.00x1")", "x", "malformed number near '20.00x'"},
                        Case{R"(width="[[")", "width", "unfinished long string"},
                        Case{R"(x="score*2")", "", ""}}) {
    SCOPED_TRACE(c.attributes);
    const std::string cube = std::string(R"(<Cube id="2" name="box" y="1" )") + c.attributes + "/>";
    load(R"(<Quillmoor3D><Level id="1" name="A">)" + cube + "</Level>" + cube + "</Quillmoor3D>");
    pugi::xml_node level = byId("1");
    const ScriptResult plain = parser->parseXmlCommand(level);
    ScriptResult coroutine;
    pugi::xml_node topLevel = document.document_element().child("Cube");
    parser->parseNodeToResult(topLevel, coroutine, false);
    for (const ScriptResult* result : {&plain, static_cast<const ScriptResult*>(&coroutine)}) {
      // An empty message marks the case that must compile: score*2 is an ordinary Lua expression.
      if (!*c.message) {
        EXPECT_TRUE(result->errors.empty());
        continue;
      }
      ASSERT_EQ(result->errors.size(), 1u);
      EXPECT_STREQ(result->errors[0].node.name(), "Cube");
      EXPECT_EQ(result->errors[0].attribute, c.attribute);
      // Searching backwards from position 0 can only match at the start, so this tests a prefix
      // and lets the message go on after it.
      EXPECT_EQ(result->errors[0].message.rfind(c.message, 0), 0u) << result->errors[0].message;
    }
  }
}

// A number attribute whose text is no number as it stands is checked when
// the game runs: a value that is no number is not given to the object, and
// what is said names the attribute, the object and the text as written.
TEST_F(ShippedSchemaObjectsTest, aNumberAttributeThatIsNoNumberIsCheckedAndSaidByItsOwnNames) {
  struct Case {
    const char* cube;
    const char* line;
  };
  // A literal number is written with six decimals and no check, so 2.5 becomes 2.500000. The word
  // heavy is legal Lua, a global that may be nil, so its type is tested at run time. The message
  // adds the value the object keeps only if it can be read as a number, and error level 0 leaves
  // out the source position. An object without a name is called "a Cube".
  const Case cases[] = {
      {R"(<Cube id="2" name="Box" mass="2.5"/>)", "safeCall(function() model.mass = 2.500000 end)"},
      {R"(<Cube id="2" name="Box" mass="heavy"/>)",
       R"(safeCall(function() local value = heavy if type(value) == "number" then model.mass = value else local )"
       R"(read, kept = pcall(function() return model.mass end) error("mass on the Cube named \"Box\" is )"
       R"(\"heavy\", which is not a number: the mass was not set" .. (read and type(kept) == "number" and )"
       R"(string.format(" and stays %g", kept) or ""), 0) end end))"},
      {R"(<Cube id="2" segmentsW="many"/>)",
       R"(safeCall(function() local value = many if type(value) == "number" then model.segmentsW = value else )"
       R"(local read, kept = pcall(function() return model.segmentsW end) error("segmentsW on a Cube is )"
       R"(\"many\", which is not a number: the segmentsW was not set" .. (read and type(kept) == "number" and )"
       R"(string.format(" and stays %g", kept) or ""), 0) end end))"},
  };
  for (const Case& c : cases) {
    load(std::string("<Quillmoor3D>") + c.cube + "</Quillmoor3D>");
    const ScriptResult result = parser->getScript(&document);
    EXPECT_EQ(luacCheck(result.script), "") << c.cube;
    const std::vector<std::string> all = lines(result.script);
    EXPECT_NE(std::find(all.begin(), all.end(), c.line), all.end()) << c.cube << "\n" << result.script;
  }
}

}  // namespace
