// Runs the built compiler as the export step does: a separate process with
// its own working folder, judged by its exit code, its messages and files.

#include "engine/script/binding/LuaBinding.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "tools/compiler/CompilerSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string,
// so a test that needs the file to exist has to check its content or ask fs::exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the file is complete before a
// compiler process is started on it.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A closing newline adds no empty last element: "a\nb\n" gives two lines, which lets the tests
// compare exact line counts.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The first line repeats the path the compiler was started with, so this text fits only runs of
// ZRV_COMPILER itself, not those of the linked copy in InstalledCompiler.
std::string usageText() {
  return std::string("Usage: ") + ZRV_COMPILER +
         " --input <xml_file> --output <lua_file> [--media-path <path>]\n"
         "\n"
         "Converts Zorvane3D XML game files to Lua scripts.\n"
         "\n"
         "Options:\n"
         "  --input <xml_file>      Input XML file path\n"
         "  --output <lua_file>     Output Lua file path\n"
         "  --assets-output <file>  Output assets-only XML (nodes with hasAssets=true)\n"
         "  --meta-output <file>    Output metadata JSON (yieldCount, etc.)\n"
         "  --media-path <path>     Path to Media directory (default: ./Media)\n"
         "  --validate-schema       Validate the input XML against codeSchema and exit (no Lua output)\n"
         "  --help                  Show this help message\n";
}

// Runs a compiled program's main coroutine to its first yield with
// stand-ins for the engine, and says what became of the cube named "box":
// "box in level Start, in the scene", or the error that stopped the program.
std::string runBoxGame(const std::string& program) {
  LuaState lua;
  LuaState::openLibraries(lua, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::Table, LuaLibrary::String,
                                LuaLibrary::Math});
  const LuaCallResult host = LuaState::run(lua, R"lua(
    engine = {multiplayer = setmetatable({}, {__index = function() return function() end end}),
              addLevel = function(name) return {name = name} end}
    function isRunning() return false end
    ZrvCube = {new = function()
      return {init = function() end, addToScene = function(self) self.inScene = true end}
    end}
  )lua");
  // Here and below a Lua error is returned as the result, so the caller's comparison fails and
  // shows the error text.
  if (!host) return host.error;
  const LuaCallResult loaded = LuaState::run(lua, program, "game.lua");
  if (!loaded) return loaded.error;
  // _zrv_resumeCoroutine and main are globals that the compiled program itself defines, so this
  // script can run only after the program has been loaded. The second result of the resume is the
  // error, nil when there was none.
  const LuaCallResult ran = LuaState::run(lua, R"lua(
    local _, err = _zrv_resumeCoroutine()
    if err then return tostring(err) end
    local box = main.globalVars.box
    return tostring(box.name) .. " in level " .. tostring(box.level) ..
           (box.inScene and ", in the scene" or ", not in the scene")
  )lua");
  if (!ran) return ran.error;
  return ran.values.empty() ? "no answer" : ran.values[0].as<std::string>();
}

const std::string kValidGame =
    R"(<Quillmoor3D name="t"><Level name="Start"><Cube name="box" x="10"/></Level></Quillmoor3D>)";
// Carries an unknown element and a value the schema does not allow, around the same cube and level
// as the valid game. That way runBoxGame can expect the same answer from both.
const std::string kInvalidGame =
    R"(<Quillmoor3D name="t"><Level name="Start"><Bogus/><Cube name="box" shadowType="Sometimes"/></Level></Quillmoor3D>)";

// Gives every test its own working folder and its own home folder, so runs neither see each
// other's files nor those of the user who runs the tests.
class ZrvCompilerRun : public ::testing::Test {
 protected:
  ProgramRun compile(const std::vector<std::string>& arguments) { return runProgram(ZRV_COMPILER, arguments, work.path()); }

  // The input, the outputs and the project's media folder, as the export
  // step passes them.
  ProgramRun compileGame(const std::string& xml, std::vector<std::string> more = {}) {
    // The extra arguments go last on purpose: a later option overrides an earlier one, so a test
    // can replace --output or --media-path simply by passing it again.
    writeFile(input(), xml);
    std::vector<std::string> arguments{"--input", input(), "--output", lua(), "--media-path", ZRV_TEST_MEDIA_DIR};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return compile(arguments);
  }

  std::string input() const { return (work / "game.xml").string(); }
  std::string lua() const { return (work / "game.lua").string(); }
  std::string assets() const { return (work / "assets.xml").string(); }
  std::string meta() const { return (work / "meta.json").string(); }

  // The order of these members matters. The two variables take their values from home, so home has
  // to be constructed before them, and it is destroyed after them.
  TempDir work;
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
};

}  // namespace

TEST_F(ZrvCompilerRun, versionAnywhereWinsOverEveryOtherArgument) {
  // The last case differs from the usual rule that a value option takes whatever follows it: after
  // --input, --version still counts as the version request.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--bogus", "--version"}, {"--version"}, {"--help", "--version"}, {"--input", "--version"}}) {
    const ProgramRun run = compile(arguments);
    EXPECT_EQ(run.exitCode, 0);
    // The metadata tests expect the same number, which comes there from
    // GamePackage::kCompilerVersion. Raising that constant means changing the expected text in all
    // of these places.
    EXPECT_EQ(run.out, "146\n");
    EXPECT_EQ(run.err, "");
  }
}

// parseArgs returns false for --help just as for a refused command line, hence the exit code 1. No
// reason precedes the usage text, although --output is not given either.
TEST_F(ZrvCompilerRun, helpPrintsTheUsageToStandardErrorAndFails) {
  const ProgramRun run = compile({"--input", "a.xml", "--help"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, usageText());
}

TEST_F(ZrvCompilerRun, refusedCommandLinesSayWhyThenPrintTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  // A last --output without a value is not accepted as a value option and ends up as an unknown
  // argument. In "--input --output a.lua" the input path becomes "--output", which leaves a.lua
  // standing alone as the unknown word.
  const Case cases[] = {
      {{"--bogus"}, "Unknown argument: --bogus\n"},
      {{"--input", "a.xml", "--output"}, "Unknown argument: --output\n"},
      {{"--input", "--output", "a.lua"}, "Unknown argument: a.lua\n"},
      {{"--input", "a.xml"}, "Error: --input and --output required.\n"},
      {{"--output", "a.lua"}, "Error: --input and --output required.\n"},
      {{"--validate-schema"}, "Error: --input required.\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = compile(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.reason;
    // The whole text is compared, so any extra line on standard error fails the case.
    EXPECT_EQ(run.err, c.reason + usageText());
  }
}

TEST_F(ZrvCompilerRun, sampleGameCompilesToLuaThatLuacAccepts) {
  const std::string sample = std::string(ZRV_SAMPLES_DIR) + "/FirstGame.xml";
  const ProgramRun run = compile({"--input", sample, "--output", lua(), "--assets-output", assets(), "--meta-output", meta(),
                           "--media-path", ZRV_TEST_MEDIA_DIR});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The order is fixed: the schema result first, then the Lua file, the assets and the metadata.
  // Every path is printed exactly as it was passed.
  EXPECT_EQ(lines(run.out), (std::vector<std::string>{
                                "Schema validation: OK (" + sample + ")",
                                "Successfully compiled '" + sample + "' -> '" + lua() + "'",
                                "Generated assets XML: '" + assets() + "'",
                                "Generated metadata: '" + meta() + "'",
                            }));
  EXPECT_FALSE(readFile(lua()).empty());
  // With -p luac only parses the file and writes nothing, so this checks the syntax of the program
  // and not what it does.
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
  // An exit code of 0 is not enough here, since a run can succeed and still report problems on
  // standard error.
  EXPECT_EQ(run.err, "") << "the sample has no generation error";

  const std::vector<std::string> metaLines = lines(readFile(meta()));
  ASSERT_EQ(metaLines.size(), 4u);
  EXPECT_EQ(metaLines[0], "{");
  EXPECT_EQ(metaLines[1], "  \"compilerVersion\": 146,");
  // Only the start of this line is compared, because the number depends on the sample game.
  EXPECT_EQ(metaLines[2].rfind("  \"yieldCount\": ", 0), 0u);
  EXPECT_EQ(metaLines[3], "}");

  const std::string assetsText = readFile(assets());
  EXPECT_EQ(assetsText.rfind("<?xml", 0), 0u);
  EXPECT_NE(assetsText.find("<Quillmoor3D"), std::string::npos);
}

TEST_F(ZrvCompilerRun, sampleGameWithItsSetUpCommandsCompilesToLuaThatLuacAccepts) {
  std::string game = readFile(std::string(ZRV_SAMPLES_DIR) + "/FirstGame.xml");
  // The set-up commands are put right before the first level, outside of it. The assertion stops
  // the test if the sample has no level, as insert would throw on npos.
  const std::size_t level = game.find("<Level");
  ASSERT_NE(level, std::string::npos);
  game.insert(level, R"(<Setup id="1" frameRate="30" backgroundColor="#336699" muteSound="1"/>
  <SetupShadow id="2" shadowQuality="Very High" shadowDistance="800"/>
  )");
  const ProgramRun run = compileGame(game);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "no generation error, none 'is not built yet'";
  const std::string program = readFile(lua());
  // The two pieces show how attribute values are written: frameRate "30" becomes a bare number,
  // while "Very High" stays a quoted string.
  for (const char* piece : {"safeCall(function() engine.setup.frameRate = 30 end)",
                            "engine.shadowManager.shadowQuality = \"Very High\""}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST_F(ZrvCompilerRun, gameLogicOfEveryFlowCommandCompilesToLuaThatLuacAccepts) {
  const ProgramRun run = compileGame(R"(<Quillmoor3D name="logic"><Level name="Start">
    <Var var="score" value="0"/>
    <Function name="add points"><Var var="arg1" value="1"/><Increment var="score" value="arg1"/></Function>
    <Loop maxFps="30" until="score" ge="100">
      <If var="score" ls="10"><Call funcName="add points" arg1="2"/>
        <ElseIf var="score" eq="50"><Set var="title" value="Half way."/></ElseIf>
        <Else><For var="i" from="1" to="3" step="1"><Increment var="score" value="i"/></For></Else>
      </If>
    </Loop>
  </Level></Quillmoor3D>)");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string program = readFile(lua());
  // The pieces follow the source closely: "add points" becomes the identifier func_add_points_,
  // its argument travels in params, eq="50" turns into a comparison with ==, and the text "Half
  // way." is quoted while the numbers are not.
  for (const char* piece : {"local score", "func_add_points_", "addScriptLoop(", "elseif (score == 50) then",
                            "title = \"Half way.\"", "for i = 1, 3, 1 do", "params[\"arg1\"] = 2"}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST_F(ZrvCompilerRun, gameLogicOfTimersArraysSavesAndLevelsCompilesToLuaThatLuacAccepts) {
  const ProgramRun run = compileGame(R"(<Quillmoor3D name="blocks"><Level name="Start">
    <SetRandom seed="42" min="1" max="6" integerNumbers="1" uniqueNumbers="1"/>
    <Array name="scores"><SetArray name="scores" posX="0" value="10"/></Array>
    <SetArray name="grid" posX="1" posY="2" value="3"/>
    <Var var="best" value="0"/>
    <Load file="progress" fileKey="top" target="best"/>
    <Save file="progress" fileKey="top" value="best" crossProject="1"/>
    <OnReady><SetLevel name="Start"/></OnReady>
    <Loop><Wait seconds="2"><IncrementLevel/></Wait></Loop>
    <Timeout seconds="0.5" name="engine"><Restart/></Timeout>
  </Level></Quillmoor3D>)");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Looser than an empty standard error: other messages may appear, but none may say that a
  // command has no generator.
  EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << run.err;
  const std::string program = readFile(lua());
  // posX 1 and posY 2 become the indexes [1][2]. Load has no crossProject and passes false, while
  // Save sets it to 1 and passes true. The timer named "engine" is stored as engine_, because a
  // variable called engine would hide the table that the other lines call.
  for (const char* piece : {"random.seed = 42", "setmetatable(main.globalVars[\"scores\"], _arrayMT)",
                            "main.globalVars[\"grid\"][1][2] = 3", "loadValue(\"progress\", \"top\", false)",
                            "saveValue(\"progress\", \"top\", best, true)", "engine.registerOnReady(function()",
                            "setLevel(\"Start\")", "engine.everySeconds(2.0, ", "incrementLevel()",
                            "engine_ = {}", "pcall(function() engine.restart() end)"}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST_F(ZrvCompilerRun, aGameOfEveryKeywordCompilesToLuaThatLuacAccepts) {
  const ProgramRun run = compileGame(readFile(ZRV_EVERY_COMMAND_GAME));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << run.err;
  const std::string program = readFile(lua());
  // The message is looked for in the program as well as on standard error, and "-- [" finds
  // commands that were left in the Lua only as a comment. Such a program would still satisfy luac.
  EXPECT_EQ(program.find("is not built yet"), std::string::npos);
  EXPECT_EQ(program.find("-- ["), std::string::npos) << "a command was commented out";
  for (const char* piece : {"engine.multiplayer:connect(\"127.0.0.1\", 1, 4)", "engine.multiplayer:addOnConnectEvent(onConnect",
                            "engine.multiplayer:addOnDisconnectEvent(onDisconnect",
                            "engine.multiplayer:setPlayerScore(1)", "if engine.multiplayer:isMyPlayer(model) then"}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST_F(ZrvCompilerRun, aGameWithoutMainCoroutineBlocksHasYieldCountZero) {
  const ProgramRun run = compileGame(R"(<Quillmoor3D name="empty"/>)", {"--meta-output", meta()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The exact bytes are compared, so this also fixes the key order, the indentation by two spaces
  // and the closing newline of metaJsonText.
  EXPECT_EQ(readFile(meta()), "{\n  \"compilerVersion\": 146,\n  \"yieldCount\": 0\n}\n");
}

TEST_F(ZrvCompilerRun, gameOfTweensClipsAndCameraCommandsCompilesToLuaThatLuacAccepts) {
  const ProgramRun run = compileGame(R"(<Quillmoor3D name="camera"><Level name="Start">
    <Cube name="Player"/>
    <Animate property="Player.x" endValue="100" seconds="2" goBack="1" repeatCount="2"><Set var="arrived" value="1"/></Animate>
    <Var var="v" value="0"/><Animate property="v" endValue="10" increment="1"/>
    <Model name="Hero" fileName="hero.gltf"><LoadAnimation fileName="Walk.md5anim" name="walk"/></Model>
    <CameraController controllerType="follow" lookAtObject="Player" distance="300" walkSpeed="8"><Cube name="Hat"/></CameraController>
    <SetCamera x="0" y="10" z="-20" pitch="-15" fov="60" minDistance=""/>
    <Loop><MoveCamera moveFarward="5" moveUp="2"/></Loop>
  </Level></Quillmoor3D>)");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << run.err;
  const std::string program = readFile(lua());
  // Player.x is animated on the cube itself, with the property name passed as 'x'. The plain
  // variable v goes through a wrapper's 'value' field instead, and increment="1" makes its end v +
  // 10 rather than 10. The file name Walk.md5anim comes out in lower case. The camera movement
  // inside the loop sits behind isRunning().
  for (const char* piece : {"engine.PlayAnimation(main.globalVars[\"Player\"], 'x', 100, \"linear\", 2, 2, self, 1)",
                            "engine.PlayAnimation(_animWrapper_v, 'value', v + 10, ",
                            "model:loadAnimation(\"walk.md5anim\", \"walk\")",
                            "engine.camera.cameraController.lookAtObject = \"Player\"", "setCamera.fov = 60",
                            "if isRunning() then\nengine.camera.cameraController:moveFarward(5)\n"}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  // minDistance is given but empty, and an empty attribute must leave no trace in the program.
  EXPECT_EQ(program.find("minDistance"), std::string::npos);
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST_F(ZrvCompilerRun, validateSchemaOnlyReportsIssuesWithExitTwoAndWritesNothing) {
  const ProgramRun run = compileGame(kInvalidGame, {"--validate-schema", "--assets-output", assets(), "--meta-output", meta()});
  // Exit code 2 means that the document has schema issues; failures such as a bad command line or
  // an unreadable input end with 1. A caller can tell the two apart by the code.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> errLines = lines(run.err);
  // That is the heading and at least two issues, matching the two mistakes in kInvalidGame.
  ASSERT_GE(errLines.size(), 3u);
  // The number in the heading has to equal the number of issue lines below it. With three lines in
  // all, for example, it says 2.
  EXPECT_EQ(errLines[0],
            "Schema validation: " + std::to_string(errLines.size() - 1) + " issue(s) in '" + input() + "':");
  for (std::size_t i = 1; i < errLines.size(); ++i) EXPECT_EQ(errLines[i].rfind("  - ", 0), 0u) << errLines[i];
  EXPECT_NE(run.err.find("Bogus"), std::string::npos);
  // The outputs were all named on the command line, yet checking the schema must create none of
  // them.
  EXPECT_FALSE(fs::exists(lua()));
  EXPECT_FALSE(fs::exists(assets()));
  EXPECT_FALSE(fs::exists(meta()));
}

TEST_F(ZrvCompilerRun, validateSchemaOnlyOfAValidGameSaysOkAndExitsZero) {
  writeFile(input(), kValidGame);
  // No --output is passed, since checking the schema alone needs just the input. The OK line goes
  // to standard output, whereas issues go to standard error.
  const ProgramRun run = compile({"--validate-schema", "--input", input(), "--media-path", ZRV_TEST_MEDIA_DIR});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Schema validation: OK (" + input() + ")\n");
  EXPECT_FALSE(fs::exists(lua()));
}

TEST_F(ZrvCompilerRun, verticesMovedInTheEditorPassTheSchemaAndCompile) {
  const std::string game = R"(<Quillmoor3D><Level name="Start"><Cube name="box" xAxis="10">
      <VertexList><Vertex num="1" pos="15" x="5" y="2" z="3"/></VertexList>
    </Cube></Level></Quillmoor3D>)";
  // The schema is checked in a run of its own because a normal compile exits with 0 even when
  // there are issues; here the exit code alone would reveal them.
  const ProgramRun check = compileGame(game, {"--validate-schema"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.err, "");
  const ProgramRun run = compileGame(game);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(ZrvCompilerRun, schemaIssuesDoNotStopTheCompilation) {
  const ProgramRun run = compileGame(kInvalidGame);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.rfind("Schema validation: ", 0), 0u);
  EXPECT_NE(run.out.find("Successfully compiled"), std::string::npos);
  // Running the program shows more than the exit code does: the unknown element and the bad
  // shadowType cost the game neither its level nor its cube.
  EXPECT_EQ(runBoxGame(readFile(lua())), "box in level Start, in the scene");
}

TEST_F(ZrvCompilerRun, atMostTwoHundredIssuesAreListed) {
  // Each pair holds the unknown elements written and the issues expected. 201 elements still give
  // 200 issue lines, and the heading then says 200 too: it counts what is listed, not what the
  // document contains.
  const std::pair<int, std::size_t> cases[] = {{200, 200}, {201, 200}};
  for (const auto& [unknown, listed] : cases) {
    std::string xml = R"(<Quillmoor3D><Level name="Start">)";
    for (int i = 0; i < unknown; ++i) xml += "<Bogus/>";
    xml += "</Level></Quillmoor3D>";
    const ProgramRun run = compileGame(xml, {"--validate-schema"});
    EXPECT_EQ(run.exitCode, 2) << unknown;
    const std::vector<std::string> errLines = lines(run.err);
    // The extra line is the heading. This has to be an ASSERT, because the checks below index into
    // the lines.
    ASSERT_EQ(errLines.size(), listed + 1) << unknown;
    EXPECT_EQ(errLines[0], "Schema validation: " + std::to_string(listed) + " issue(s) in '" + input() + "':");
    for (std::size_t i = 1; i < errLines.size(); ++i) {
      EXPECT_EQ(errLines[i], "  - Unknown command <Bogus> is not in the schema.") << unknown << ", line " << i;
    }
  }
}

TEST_F(ZrvCompilerRun, inputThatIsNotXmlFailsNamingWhereAndWhy) {
  writeFile(input(), "<Quillmoor3D>\n  <Level>");
  struct Case {
    std::string path;
    std::string why;
  };
  for (const Case& c : {Case{input(), "Invalid XML at line 2, column 9: Start-end tags mismatch"},
                        Case{(work / "missing.xml").string(), "File was not found"}}) {
    const ProgramRun run = compile({"--input", c.path, "--output", lua(), "--media-path", ZRV_TEST_MEDIA_DIR});
    EXPECT_EQ(run.exitCode, 1);
    // The command line itself was fine, so the error is the only line and no usage text follows.
    EXPECT_EQ(run.err, "Error: Failed to parse XML file '" + c.path + "': " + c.why + "\n");
    EXPECT_FALSE(fs::exists(lua()));
  }
}

// The compiler as installed: the program and its libraries in a folder of
// their own with the media folder beside them.
class InstalledCompiler : public ZrvCompilerRun {
 protected:
  InstalledCompiler() {
    // Hard links give the program a real path in the new folder, while a symbolic link would
    // resolve back to the build folder. They work only within one file system, so the temporary
    // folder has to share one with the build.
    const fs::path bin = fs::path(ZRV_COMPILER).parent_path();
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(bin)) {
      const std::string file = entry.path().filename().string();
      // Takes only names that start with "libZ" and end in ".so"; a versioned name such as
      // "libZ.so.1" has the extension ".1" and is skipped.
      const bool library = file.rfind("libZ", 0) == 0 && entry.path().extension() == ".so";
      if (library || entry.path() == fs::path(ZRV_COMPILER)) fs::create_hard_link(entry.path(), folder / file);
    }
    // The folder is named in lower case while the default is "Media", so runs without --media-path
    // depend on the match that ignores case. It is a real copy because tests damage it.
    fs::copy(ZRV_TEST_MEDIA_DIR, folder / "media", fs::copy_options::recursive);
  }

  // Passes no --media-path unless the test adds one, so the compiler has to find the folder by its
  // own location.
  ProgramRun compileFrom(const fs::path& workingFolder, std::vector<std::string> more = {}) {
    writeFile(input(), kValidGame);
    std::vector<std::string> arguments{"--input", input(), "--output", lua()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProgram(program().string(), arguments, workingFolder);
  }

  fs::path program() const { return folder / fs::path(ZRV_COMPILER).filename(); }

  // install has to be declared before folder, whose initialiser uses it. The constructor fills the
  // folder once both exist.
  TempDir install;
  const fs::path folder = install / "bin";
};

TEST_F(InstalledCompiler, findsTheMediaFolderBesideItselfFromAnyWorkingFolder) {
  // A working folder with a media folder of its own (a project's pictures)
  // is not the compiler's.
  fs::create_directory(work / "media");
  const TempDir elsewhere;
  // The first working folder holds an empty media folder as a decoy, which would fail for want of
  // a schema if it were used; the second holds nothing.
  for (const fs::path& workingFolder : {work.path(), elsewhere.path()}) {
    SCOPED_TRACE(workingFolder.string());
    // Removes the program of the previous round, which could otherwise pass for the result of a
    // run that wrote nothing.
    fs::remove(lua());
    const ProgramRun run = compileFrom(workingFolder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(runBoxGame(readFile(lua())), "box in level Start, in the scene");
  }
}

// A broken install ends the run with 1, naming the file or folder at fault
// and what is wrong with it.
TEST_F(InstalledCompiler, aBrokenMediaFolderOrSchemaNamesItAndWhatIsWrong) {
  const fs::path media = folder / "media";
  const fs::path schema = media / "codeSchema.xml";
  // Kept to prove after every case that the schema was restored unchanged.
  const std::string saved = readFile(schema);
  // Returns a function, so that the table below can hold the damage as data. The target is removed
  // first because it may be a folder, which a file stream cannot overwrite.
  const auto replaceWith = [](const std::string& text) {
    return [text](const fs::path& file) {
      fs::remove_all(file);
      writeFile(file, text);
    };
  };
  const auto aFolder = [](const fs::path& file) {
    fs::remove_all(file);
    fs::create_directory(file);
  };
  const auto missing = [](const fs::path& file) { fs::remove_all(file); };
  struct Case {
    std::string name;
    fs::path broken;
    std::function<void(const fs::path&)> breakIt;
    // Only the beginning of standard error is compared with this, so an entry may stop before the
    // parser's own explanation, as the "not XML" one does.
    std::string said;
    std::vector<std::string> more;
  };
  const std::string ogre = "Error: Failed to initialize Ogre: ";
  const std::string load = "Error: Failed to load the code schema: ";
  // In the first case nothing matches in any letter case, so the message names the default "Media"
  // and not the "media" that was removed. The second passes the path explicitly, which is then
  // used and reported as given.
  const std::vector<Case> cases = {
      // No folder beside it of the default's name in any letter case.
      {"media folder missing", media, missing, ogre + (folder / "Media").string() + " is missing"},
      {"media folder given a file", media, replaceWith("x"), ogre + media.string() + " is not a folder",
       {"--media-path", media.string()}},
      {"schema missing", schema, missing, load + schema.string() + " is missing"},
      {"schema a folder", schema, aFolder, load + schema.string() + " is a folder, not a file"},
      {"schema empty", schema, replaceWith(""), load + schema.string() + " is empty"},
      {"schema not XML", schema, replaceWith("<Zorvane3D><commands>"), load + schema.string() + " is not XML: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt(c.broken);
    const ProgramRun run = compileFrom(work.path(), c.more);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(lua()));
    // Every case damages the same installation, so the whole media folder is copied afresh before
    // the next one. If the schema then differs, the later cases would prove nothing, hence the
    // ASSERT.
    fs::remove_all(media);
    fs::copy(ZRV_TEST_MEDIA_DIR, media, fs::copy_options::recursive);
    ASSERT_EQ(readFile(schema), saved);
  }
}

TEST_F(ZrvCompilerRun, mediaFolderWithoutTheSchemaFails) {
  // The folder exists, so the check made before the log is created accepts it, and the failure
  // comes later, when the schema is read.
  fs::create_directory(work / "empty");
  const ProgramRun run = compileGame(kValidGame, {"--media-path", (work / "empty").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("codeSchema.xml"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(lua()));
}

TEST_F(ZrvCompilerRun, anOutputThatCannotBeWrittenFailsTheRun) {
  // The parent folder is never created, so no file can be opened at this path.
  const std::string nowhere = (work / "missing" / "file").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // compileGame already passes an --output, and the one in the first case overrides it by coming
  // later. The other two messages end in a colon followed by a reason, which is not compared.
  const Case cases[] = {
      {{"--output", nowhere}, "Error: Failed to open output file '" + nowhere + "'"},
      {{"--assets-output", nowhere}, "Error: Failed to write assets XML '" + nowhere + "': "},
      {{"--meta-output", nowhere}, "Error: Failed to write meta output file '" + nowhere + "': "},
  };
  for (const auto& c : cases) {
    const ProgramRun run = compileGame(kValidGame, c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Documents come from outside: however deeply they nest, the compiler ends
// with a program that Lua accepts, and what lies past the schema's nesting
// limit is reported instead of generated.
TEST_F(ZrvCompilerRun, documentsNestedAnyDepthCompileToAProgramLuaAccepts) {
  struct Case {
    const char* element;
    int depth;
  };
  // The depths lie far beyond the nesting limit of 256, and the elements cover conditions, groups
  // and two kinds of loop.
  for (const Case& c : {Case{"Condition", 300000}, Case{"Group", 30000}, Case{"Group", 300000}, Case{"Loop", 300000},
                        Case{"For", 300000}}) {
    const std::string open = std::string("<") + c.element + ">";
    const std::string close = std::string("</") + c.element + ">";
    std::string xml = R"(<Quillmoor3D><Level name="Start">)";
    // Reserves the final size up front. For Condition that is 11 + 12 characters per level, so
    // 300000 levels take 6.9 million; the 64 spare ones cover the cube and the closing tags.
    xml.reserve(xml.size() + static_cast<std::size_t>(c.depth) * (open.size() + close.size()) + 64);
    for (int i = 0; i < c.depth; ++i) xml += open;
    xml += R"(<Cube name="box"/>)";
    for (int i = 0; i < c.depth; ++i) xml += close;
    xml += "</Level></Quillmoor3D>";
    const ProgramRun run = compileGame(xml, {"--assets-output", assets()});
    // Shows only the first 500 characters of standard error, which can be very long for such
    // documents.
    ASSERT_EQ(run.exitCode, 0) << c.element << " x" << c.depth << ": " << run.err.substr(0, 500);
    const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
    EXPECT_EQ(luac.exitCode, 0) << c.element << " x" << c.depth << ": " << luac.err;
    if (std::string(c.element) == "Group") {
      // Two separate messages are expected: one gives the schema's limit by name, the other says
      // what was nested too deeply.
      EXPECT_NE(run.err.find("levels deep; the code schema allows 256 (maxNestingDepth)."), std::string::npos);
      EXPECT_NE(run.err.find("nested more than 256 levels deep"), std::string::npos);
    }
    EXPECT_EQ(readFile(assets()).rfind("<?xml", 0), 0u) << "the assets document is written";
  }
}

// A function holding more functions than Lua allows compiles in no element
// check; the whole program is refused, and one spread over nested functions
// is not.
TEST_F(ZrvCompilerRun, inputPhysicsAndObjectCommandsCompileToLuaThatLuacAccepts) {
  const ProgramRun run = compileGame(R"(<Quillmoor3D name="input"><Level name="Start">
    <Button name="fire"/>
    <Cube name="box">
      <VertexList><Vertex pos="3" x="1"/><Vertex pos="6" y="nan"/></VertexList>
      <AddRayCast/>
      <Loop>
        <IfKey key="Space"><Force y="1"/></IfKey>
        <IfMouse eventType="Click"><Impulse y="1"/></IfMouse>
        <IfJoyPressed joyName="stick" joyKey="Up"><RotateTowards targetObject="Camera"/></IfJoyPressed>
        <IfButtonPressed buttonName="fire"><StopMotion/></IfButtonPressed>
        <IfCollision name="floor"><ResetCollision/></IfCollision>
        <IfRayHit name="floor"><removeAllRays/></IfRayHit>
        <IfRayHit><Remove/></IfRayHit>
      </Loop>
    </Cube>
    <Force/><Remove/><StopMotion/>
  </Level></Quillmoor3D>)");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("is not built yet"), std::string::npos) << run.err;
  const std::string program = readFile(lua());
  EXPECT_EQ(program.find("-- ["), std::string::npos) << "a command was commented out";
  // A vertex at pos 3 with x 1 becomes vertex 1, its other coordinates filled with zeros, and
  // AddRayCast without attributes gets a default ray. An IfRayHit without a name accepts any hit
  // by comparing with the empty string. The commands placed outside the cube are wrapped in "if
  // model then", because there may be no object there.
  for (const char* piece : {"isKeyDown(\"Space\")", "model:onMousePressed(", "engine.getJoystickByName(\"stick\")",
                            "engine.getButtonByName(\"fire\")", "model:isCollidingWith(\"floor\")",
                            "model.rayHitObject ~= \"\"", "model:addRayCast(0,0,0,0,0,-100)",
                            "model:setCustomVertex(0, 1, 1.000000, 0.000000, 0.000000)", "model:RotateTowards(",
                            "if model then model:applyCentralForce(", "if model then model:remove() end"}) {
    EXPECT_NE(program.find(piece), std::string::npos) << piece;
  }
  const ProgramRun luac = runProgram(ZRV_LUAC, {"-p", lua()}, work.path());
  EXPECT_EQ(luac.exitCode, 0) << luac.err;
}

TEST(ZrvCompilerWholeProgram, tooManyFunctionsInOneFunctionIsRefusedWithLuasReason) {
  // One more than kMaxFunctionsInOneFunction, the smallest number that a single function cannot
  // hold.
  const std::size_t count = 131072;
  std::string flat = "main = function()\n";
  std::string nested = "main = function()\n";
  // flat puts all the functions directly into main. nested opens a new g at every 1000th, so main
  // holds 132 of them and each g at most 1000. Both texts contain the word "function" more often
  // than the limit, so both get the full compile and differ only in how the functions are spread.
  for (std::size_t i = 0; i < count; ++i) {
    flat += "f = function() end\n";
    nested += (i % 1000 == 0 ? "g = function()\n" : "") + std::string("f = function() end\n") +
              (i % 1000 == 999 ? "end\n" : "");
  }
  flat += "end\n";
  // Two ends are needed: 131072 is not a multiple of 1000, so the last g, with 72 functions, is
  // still open after the loop, and main has to be closed as well.
  nested += "end\nend\n";
  try {
    checkProgramAsAWhole(flat);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& error) {
    // The first part is the compiler's own wording, and "too many functions" below it is Lua's
    // reason, which must be passed on to the user.
    EXPECT_NE(std::string(error.what()).find("the game is too large for one Lua program: "), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find("too many functions"), std::string::npos) << error.what();
  }
  EXPECT_NO_THROW(checkProgramAsAWhole(nested));
}
