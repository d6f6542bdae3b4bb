#include "engine/script/GeneratorTestFixture.h"

#include "engine/script/binding/LuaBinding.h"

#include <OgreResourceGroupManager.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Zorvane3D::Testing {

// The commands from Plain to PassMinus have no attributes and differ only in their order marks:
// none, parseFirst as 1, 2 or the word true, parseLast, both marks at once, and pass from -1 to 3.
// A mark changed here changes the order that tests see.
const char* const GeneratorTest::kSchema = R"xml(<Zorvane3D>
  <commands>
    <command name="Cube" category="3D Models" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="x" type="number"/>
      <attribute name="speed" type="number"/>
      <attribute name="color" type="color"/>
      <attribute name="health" type="number" readOnly="true"/>
      <attribute name="texture" type="picture" hasAssets="true"/>
      <attribute name="skin" type="picture" hasAssets="true" referencesCommand="Material"/>
    </command>
    <command name="Model" category="3D Models" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="fileName" type="picker"/>
    </command>
    <command name="Label" category="2D Models" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="text" type="string"/>
      <attribute name="caption" type="string" default="Untitled"/>
      <attribute name="keys" type="string" values="Arrows|Wasd + Arrows|Wasd"/>
      <attribute name="size" type="number"/>
      <attribute name="count" type="int"/>
      <attribute name="visible" type="boolean"/>
      <attribute name="target" type="pickerPlus"/>
      <attribute name="code" type="code"/>
      <attribute name="shape" type="vector"/>
    </command>
    <command name="Light" category="Light" isClassType="true" noMainVariable="true">
      <attribute name="name" type="string"/>
    </command>
    <command name="Group" category="Containers" isClassType="true"/>
    <command name="Level" category="Containers"/>
    <command name="Set" category="Variables">
      <attribute name="var" type="pickerPlus"/>
      <attribute name="value" type="pickerByType"/>
    </command>
    <command name="If" category="Conditions">
      <attribute name="var" type="pickerPlus"/>
      <attribute name="eq" type="pickerByType"/>
      <attribute name="ne" type="pickerByType"/>
      <attribute name="gt" type="pickerByType"/>
      <attribute name="ge" type="pickerByType"/>
      <attribute name="ls" type="pickerByType"/>
      <attribute name="le" type="pickerByType"/>
      <attribute name="lt" type="pickerByType"/>
    </command>
    <command name="Loop" category="Flow"/>
    <command name="IfMouse" category="Condition" triggersMeshCache="true"/>
    <command name="For" category="Flow"/>
    <command name="Var" category="Variables"/>
    <command name="Plain"/>
    <command name="First" parseFirst="1"/>
    <command name="Last" parseLast="1"/>
    <command name="Both" parseFirst="1" parseLast="1"/>
    <command name="Two" parseFirst="2"/>
    <command name="Worded" parseFirst="true"/>
    <command name="Pass0" pass="0"/>
    <command name="Pass1" pass="1"/>
    <command name="Pass2" pass="2"/>
    <command name="Pass3" pass="3"/>
    <command name="PassMinus" pass="-1"/>
    <command name="String" editor="false">
      <attribute name="len()" type="code"/>
      <attribute name="upper()" type="code"/>
    </command>
  </commands>
  <engineCommands>
    <command name="Cube"/>
    <command name="Model"/>
    <command name="Label"/>
    <command name="Light"/>
    <command name="Group"/>
    <command name="Set"/>
    <command name="If"/>
  </engineCommands>
  <globalCommands>
    <command name="engine"/>
    <command name="camera"/>
    <command name="mouse"/>
    <command name="math"/>
    <command name="String"/>
  </globalCommands>
</Zorvane3D>
)xml";

// The text is passed on as it stands, valid Lua or not; a missing attribute gives an empty script.
ScriptResult LuaTextGenerator::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  result.script = element.attribute("lua").value();
  return result;
}

// The call is counted and its message kept before the decision, so a test can see that it was
// asked even when `repairs` is off and it declines with false.
bool FunctionGenerator::handleValidationFailure(ScriptResult& result, int firstLine, int lineCount,
                                                const std::string& message) {
  ++repairCalls;
  lastMessage = message;
  if (!repairs) return false;
  result.rollback(firstLine);
  // The line list and the script text are separate records of the same output, so the replacement
  // goes into both; only the script text carries the line feed.
  result.lines.push_back({"-- repaired", false, "repair", -1, ""});
  result.script += "-- repaired\n";
  return true;
}

GeneratorTest::GeneratorTest() {
  // Written and closed within this statement, because OGRE lists the folder's files when the
  // location is added below.
  std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << kSchema;
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
  groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  // Not set up: its bare Lua state is all the compile check needs.
  engine = std::make_unique<Zorvane3DEngine>("ZrvGeneratorTests");
  parser = std::make_unique<TestScriptParser>(&ogre.root());
  // Only created here, not entered in the parser's table.
  probe = std::make_shared<LuaTextGenerator>();
}

// Releases the generator and the parser before the engine that was made ahead of them.
GeneratorTest::~GeneratorTest() {
  probe.reset();
  parser.reset();
  engine.reset();
}

// Replaces the tree of the previous call, so nodes taken from it must not be used any more.
pugi::xml_node GeneratorTest::load(const std::string& xml) {
  const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  return document.document_element();
}

pugi::xml_node GeneratorTest::byId(const std::string& id) {
  return document.find_node([&](const pugi::xml_node& node) { return id == node.attribute("id").value(); });
}

// Returns the error text, or "" when all went well. `value` is written only when an expression was
// given and both runs succeeded. The program "x = 2" with the expression "x + 1" gives "3"; with
// "local x = 2" the expression fails, since it is a chunk of its own.
std::string GeneratorTest::runLua(const std::string& program, const std::string& expression, std::string* value) {
  LuaState state;
  LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::Table, LuaLibrary::String,
                                  LuaLibrary::Math});
  const LuaCallResult ran = LuaState::run(state, program, "=program");
  if (!ran) return ran.error;
  if (!expression.empty()) {
    const LuaCallResult read = LuaState::run(state, "return tostring(" + expression + ")", "=check");
    if (!read) return read.error;
    if (value) *value = read.values.empty() ? "" : read.values.front().as<std::string>();
  }
  return "";
}

// Returns the raw status from pclose, not the exit code: on Linux an exit code of 1 arrives as
// 256, so callers should only compare with 0. What the tool prints is appended to `output`, which
// is not cleared first.
int GeneratorTest::runTool(const std::string& tool, const std::string& arguments, const std::string& program,
                           std::string& output) {
  // The file lies in the test's own temporary folder, whose name has no quote.
  const auto file = home / "program.lua";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << program;
  // Joins the error stream to the one the pipe reads, so messages and normal output arrive
  // together.
  const std::string command = tool + " " + arguments + " '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    output = "cannot start " + tool;
    return -1;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  return pclose(pipe);
}

std::string GeneratorTest::luacCheck(const std::string& program) {
  std::string output;
  // The tool has to run first, since it fills the `output` that is then tested. A silent failure
  // gets a text of its own because "" means accepted.
  if (runTool(ZRV_LUAC, "-p", program, output) != 0 && output.empty()) output = "luac failed";
  return output;
}

// Really runs the program, where luacCheck only parses it, so errors raised at run time show up
// too. `output` then holds both what it printed and any error message.
bool GeneratorTest::runStockLua(const std::string& program, std::string& output) {
  return runTool(ZRV_LUA, "", program, output) == 0;
}

}  // namespace Zorvane3D::Testing
