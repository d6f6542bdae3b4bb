#include "engine/script/ElementGeneratorTestFixture.h"

#include "engine/script/PendingCommandParser.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreResourceGroupManager.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Zorvane3D::Testing {

const char* const ElementGeneratorTest::kSchema = R"xml(<Zorvane3D>
  <commands>
    <command name="Group" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="x" type="number"/>
      <attribute name="finish" type="number" applyAfterChildren="true"/>
    </command>
    <command name="Cube" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="x" type="number"/>
      <attribute name="finish" type="number" applyAfterChildren="true"/>
    </command>
    <command name="Merge" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="x" type="number"/>
      <attribute name="finish" type="number" applyAfterChildren="true"/>
    </command>
    <command name="Image" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="texture" type="picture" hasAssets="true" default="Stone.JPG"/>
      <attribute name="overlay" type="picture" hasAssets="true" default="glow.png" applyAfterChildren="true"/>
      <attribute name="mask" type="picture" hasAssets="true"/>
      <attribute name="secret" type="number" hidden="true"/>
      <attribute name="width" type="number" prefer="size"/>
      <attribute name="size" type="number"/>
      <attribute name="text" type="string"/>
      <attribute name="end" type="number"/>
      <attribute name="x" type="number"/>
    </command>
    <command name="PointLight" isClassType="true" noMainVariable="true">
      <attribute name="name" type="string"/>
      <attribute name="x" type="number"/>
    </command>
    <command name="Model" isClassType="true">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="fileName" type="modelFilePicker" hasAssets="true"/>
      <attribute name="texture" type="string"/>
      <attribute name="alpha" type="number"/>
    </command>
    <command name="SubModel" isClassType="true">
      <attribute name="texture" type="string"/>
      <attribute name="alpha" type="number"/>
      <attribute name="subModelNumber" type="int"/>
      <attribute name="fileName" type="modelFilePicker" hasAssets="true" applyAfterChildren="true"/>
    </command>
    <command name="Shader" isClassType="true" parseFirst="1">
      <attribute name="name" type="string" valueStringLiteral="true"/>
      <attribute name="target" type="string"/>
      <attribute name="depthWrite" type="boolean" applyAfterChildren="true"/>
    </command>
    <command name="Setup">
      <attribute name="frameRate" type="int"/>
      <attribute name="backgroundColor" type="color"/>
      <attribute name="muteSound" type="boolean"/>
      <attribute name="secret" type="int" hidden="true"/>
      <attribute name="end" type="int"/>
    </command>
    <command name="SetupShadow">
      <attribute name="shadowQuality" type="string"/>
      <attribute name="shadowDistance" type="number"/>
    </command>
    <command name="LoadSound">
      <attribute name="name" type="string"/>
      <attribute name="fileName" type="string" valueStringLiteral="true"/>
    </command>
    <command name="PlaySound">
      <attribute name="name" type="string"/>
      <attribute name="volume" type="number"/>
      <attribute name="loops" type="int"/>
      <attribute name="infiniteLoop" type="boolean"/>
      <attribute name="fadeIn" type="boolean"/>
      <attribute name="secret" type="int" hidden="true"/>
      <attribute name="end" type="int"/>
      <attribute name="a-b" type="int"/>
    </command>
    <command name="SetShaderParam">
      <attribute name="shader" type="string"/>
      <attribute name="param" type="string"/>
      <attribute name="value" type="number"/>
    </command>
    <command name="SetTint">
      <attribute name="shader" type="string" default="Glow"/>
      <attribute name="param" type="string" default="tint"/>
      <attribute name="value" type="number" default="0,0,1,1"/>
    </command>
    <command name="Level"/>
    <command name="Plugin"/>
    <command name="Comment"/>
    <command name="Probe"/>
  </commands>
</Zorvane3D>
)xml";

namespace {

// Lua stand-ins of the engine: every object type "Zrv" + kind records the
// writes to its properties and the calls of its methods; reads return what
// was written.
constexpr const char* kMocks = R"lua(
calls = {}
local function record(text) calls[#calls + 1] = text end
function print(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  record('print ' .. table.concat(parts, ' '))
end
-- The edit view builds the scene, unless a program sets `playing`.
playing = false
function isRunning() return playing end
engine = {multiplayer = {}}
function engine.multiplayer:connect(address) record('connect(' .. address .. ')') end
function engine.multiplayer:setPlayerScore(score) record('setPlayerScore(' .. tostring(score) .. ')') end
function engine.multiplayer:setObjectGuid(object, guid, originalGuid, isInstance)
  record(object.kind .. ':setObjectGuid("' .. guid .. '", "' .. originalGuid .. '", ' .. tostring(isInstance) .. ')')
end
function engine.multiplayer:setObjectPlayerGuid(object, playerGuid)
  record(object.kind .. ':setObjectPlayerGuid("' .. playerGuid .. '")')
end
function engine.multiplayer:setProjectGuid(guid) end
local function show(value)
  if type(value) == 'string' then return '"' .. value .. '"' end
  return tostring(value)
end
local methods = {}
function methods:getNode() return 'node' .. tostring(self._values.xmlId) end
for _, name in ipairs({'init', 'addToScene', 'mergeChildren', 'addParam', 'addChannel', 'beginVertex',
                       'beginPixel', 'beginFunction', 'endFunction', 'addStatement', 'beginBlock', 'endBlock',
                       'reportError', 'loadAnimation'}) do
  methods[name] = function(self, ...)
    local shown = {}
    for i = 1, select('#', ...) do shown[#shown + 1] = show((select(i, ...))) end
    record(self.kind .. ':' .. name .. '(' .. table.concat(shown, ', ') .. ')')
    self._values['last_' .. name] = {...}
  end
end
local meta = {
  __index = function(object, key)
    if methods[key] then return methods[key] end
    return object._values[key]
  end,
  __newindex = function(object, key, value)
    record(object.kind .. '.' .. key .. ' = ' .. show(value))
    object._values[key] = value
  end,
}
function mockKind(kind)
  _G['Zrv' .. kind] = {new = function()
    record(kind .. '.new()')
    return setmetatable({kind = kind, _values = {}}, meta)
  end}
end
for _, kind in ipairs({'Group', 'Cube', 'Merge', 'Image', 'PointLight', 'Model', 'SubModel', 'Shader'}) do
  mockKind(kind)
end
-- The save store keeps what each save and load named, by the saved value
-- and as the loaded one.
saved = {}
engine.saveLoad = {}
function engine.saveLoad:saveValue(file, fileKey, value, crossProject)
  record('saveValue(' .. show(file) .. ', ' .. show(fileKey) .. ', ' .. show(value) .. ')')
  saved[value] = {file = file, fileKey = fileKey}
end
function engine.saveLoad:loadValue(file, fileKey, crossProject)
  record('loadValue(' .. show(file) .. ', ' .. show(fileKey) .. ')')
  return {file = file, fileKey = fileKey}
end
-- The shader manager keeps the parameter each value was set under.
shaderParams = {}
engine.shaderManager = {}
function engine.shaderManager:setParam(shader, param, value)
  record('setParam(' .. show(shader) .. ', ' .. show(param) .. ', ' .. show(value) .. ')')
  shaderParams[value] = param
end
function engine.addLevel(name)
  record('addLevel(' .. show(name) .. ')')
  return setmetatable({kind = 'Level', _values = {name = name}}, meta)
end
)lua";

}  // namespace

// Copies the attribute unchanged, so a test can place any statement, even one that does not
// compile, at an exact spot in the tree. Without a "lua" attribute pugixml gives an empty string,
// and the element adds no text.
ScriptResult ProbeGenerator::getScript(std::string, pugi::xml_node& element) {
  ScriptResult result;
  result.script = element.attribute("lua").value();
  return result;
}

// The order matters: the schema has to be on disk before its folder is added, because OGRE lists a
// folder's files when the location is added, and the group has to be ready before the parser is
// built.
ElementGeneratorTest::ElementGeneratorTest(bool shippedSchema) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  if (shippedSchema) {
    groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
  } else {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // OGRE looks at the folder.
    std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << kSchema;
    groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
  }
  groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  // Not set up: its bare Lua state is all the compile check needs.
  engine = std::make_unique<Zorvane3DEngine>("ZrvElementGeneratorTests");
  parser = std::make_unique<ElementTestParser>(&ogre.root());
  // setGenerator adds the name or replaces the generator already under it, so these two entries
  // win over anything the real keyword table holds for them.
  parser->setGenerator("Probe", std::make_shared<ProbeGenerator>());
  parser->setGenerator("Pending", std::make_shared<PendingCommandParser>());
}

// The parser goes first, while the engine, the OGRE root and the document it worked with are still
// alive. Left to member order alone, the document would be destroyed before the parser, since it
// is declared after it.
ElementGeneratorTest::~ElementGeneratorTest() {
  parser.reset();
  engine.reset();
}

// The text is copied by pugixml, so a temporary string will do. Each call discards the previous
// tree, which leaves nodes kept from an earlier load invalid. A parse error is recorded as a test
// failure but does not stop the test.
pugi::xml_node ElementGeneratorTest::load(const std::string& xml) {
  const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  return document.document_element();
}

// An element without an `id` reads as having an empty one, so an empty argument finds the first
// node that has no id. When nothing matches, the result is a null node, which tests as false.
pugi::xml_node ElementGeneratorTest::byId(const std::string& id) {
  return document.find_node([&](const pugi::xml_node& node) { return id == node.attribute("id").value(); });
}

// The element's text is compiled alone, so it has to be a complete chunk: an `if` whose `end`
// comes from another element would be reported here. This opens no GenerationScope of its own,
// unlike elementScript. A name without a generator makes the lookup throw, which ends the test.
ScriptResult ElementGeneratorTest::generate(const std::string& elementId) {
  pugi::xml_node element = byId(elementId);
  EXPECT_TRUE(element) << "no element with id " << elementId;
  ScriptResult result = parser->generator(element.name()).getScript(element.name(), element);
  EXPECT_EQ(luacCheck(result.script), "") << result.script;
  return result;
}

// Only the first child is generated: for "<Cube/><Group/>" the result is the text of the Cube. The
// call replaces the loaded document, so nodes a test took from an earlier load are gone
// afterwards.
std::string ElementGeneratorTest::elementScript(const std::string& xml) {
  pugi::xml_node element = load("<Quillmoor3D>" + xml + "</Quillmoor3D>").first_child();
  // Has to stay alive across the getScript call below; it ends when the function returns.
  const ScriptParser::GenerationScope scope(*parser);
  // The text is copied out because the ScriptResult is a temporary that ends with this statement.
  const std::string lua = parser->generator(element.name()).getScript(element.name(), element).script.str();
  EXPECT_EQ(luacCheck(lua), "") << xml;
  return lua;
}

// Works on whatever load() left in the document, so it has to be called after it. A text that does
// not compile fails the test but is still returned.
std::string ElementGeneratorTest::program() {
  const ScriptResult result = parser->getScript(&document);
  EXPECT_EQ(luacCheck(result.script), "") << result.script;
  return result.script;
}

// Callers compare the result with "", so every way of failing has to give some text, including a
// compiler that cannot be started or one that fails silently. Each call overwrites the same
// program.lua.
std::string ElementGeneratorTest::luacCheck(const std::string& text) {
  // The file lies in the test's own temporary folder, whose name has no quote.
  const auto file = home / "program.lua";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  // With -p luac only parses and writes no compiled file. Its messages go to standard error, which
  // the pipe would not carry without the redirection.
  const std::string command = std::string(ZRV_LUAC) + " -p '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot start luac";
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose waits for the compiler and gives its status. A failure that printed nothing would
  // otherwise look like an accepted text.
  if (pclose(pipe) != 0 && output.empty()) output = "luac failed";
  return output;
}

// The record is joined inside Lua and split again here. A program that makes a ZrvCube and sets
// its x to 5 gives "Cube.new()" and "Cube.x = 5". A recorded string that itself holds a line feed
// is spread over several entries.
std::vector<std::string> ElementGeneratorTest::runWithMocks(const std::string& program) {
  return lines(valuesAfterMocks(program, {}, {"table.concat(calls, '\\n')"}).front());
}

// Everything runs in one fresh Lua state, so nothing carries over between calls, while the program
// and the expressions share globals. An expression cannot see the program's top-level locals,
// because each run is a chunk of its own.
std::vector<std::string> ElementGeneratorTest::valuesAfterMocks(const std::string& program,
                                                                const std::vector<std::string>& kinds,
                                                                const std::vector<std::string>& expressions) {
  LuaState state;
  // Only these libraries are opened; a program that reaches for io or os finds nil.
  LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::Table, LuaLibrary::String,
                                  LuaLibrary::Math});
  // Has to run before the kinds and the program: it defines mockKind, and it replaces print, so
  // that output lands in `calls`.
  const LuaCallResult mocked = LuaState::run(state, kMocks, "=mocks");
  EXPECT_TRUE(mocked) << mocked.error;
  for (const std::string& kind : kinds) {
    // The kind is placed inside a Lua string in single quotes, so it must not hold a quote itself.
    // "Video" makes the global ZrvVideo.
    const LuaCallResult made = LuaState::run(state, "mockKind('" + kind + "')", "=kind");
    EXPECT_TRUE(made) << made.error;
  }
  const LuaCallResult ran = LuaState::run(state, program, "=program");
  // A run that fails does not end the call: the expressions are still read, so a test also sees
  // what was recorded up to the error.
  EXPECT_TRUE(ran) << ran.error;
  std::vector<std::string> values;
  for (const std::string& expression : expressions) {
    // tostring runs inside Lua, so booleans and numbers arrive as text and an unset global as
    // "nil".
    const LuaCallResult read = LuaState::run(state, "return tostring(" + expression + ")", "=read");
    EXPECT_TRUE(read) << expression << ": " << read.error;
    // A failed read still adds an empty string, which keeps the values in step with the
    // expressions.
    values.push_back(read && !read.values.empty() ? read.values.front().as<std::string>() : std::string());
  }
  return values;
}

// An empty text gives no lines at all, so a program that records nothing gives an empty list.
// Empty lines in the middle are kept: "a\n\nb" gives three.
std::vector<std::string> ElementGeneratorTest::lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

}  // namespace Zorvane3D::Testing
