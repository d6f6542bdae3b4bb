/*
 * Each test builds part of the Lua text that precedes a generated program, then either compares it
 * character for character or runs it and reads a result back. The fixture's helpers assemble that
 * text through the shared parser. The settings must come first, because the lines that create the
 * main table use a metatable the settings define. Tests that need several steps against the same
 * globals keep one Lua state open, while the others run a program and evaluate a single expression
 * after it. The XML scans are checked both by the Lua lines they emit and by the marks they leave
 * on the engine.
 */
#include "engine/script/GeneratorTestFixture.h"

#include "engine/script/binding/LuaBinding.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PreludeTest : public GeneratorTest {
 protected:
  // Sections 1 to 5 of a program, as every assembler writes them.
  std::string prelude() {
    // The order matters: the text appended last passes _globalVarsMT to setmetatable, and that
    // global exists only once the settings have run. Were it still nil, setmetatable would accept
    // it without an error, and missing globals would quietly read as plain nil.
    ScriptResult result;
    parser->addLuaSettings(result);
    parser->addLuaFunctions(result);
    result.script +=
        "main = {}\nmain.globalVars = {}\nsetmetatable(main.globalVars, _globalVarsMT)\n"
        "main.globalVars.functions = {}\n";
    return result.script;
  }

  // A coroutine-form program whose main function is `body`.
  std::string coroutineProgram(const std::string& body) {
    // The body has to end with a line break, since the closing "end" is appended straight after
    // it. The set-up script goes last because it copies main.co, which must already hold the
    // coroutine.
    return prelude() + "\nmain.init = function()\n" + body + "end\nmain.co = coroutine.create(main.init)\n" +
           parser->getCoroutineSetupScript();
  }

  // Folds a failure into the returned text, so a test that expects "5" shows the Lua error in its
  // mismatch instead of an empty value.
  std::string eval(const std::string& program, const std::string& expression) {
    std::string value;
    const std::string error = runLua(program, expression, &value);
    return error.empty() ? value : "error: " + error;
  }

  // Returns only the emitted lines. The scan also changes the engine's mesh cache marks, so some
  // callers ignore the result and look at the engine.
  std::string runtimeLines(const std::string& xml) {
    ScriptResult result;
    parser->scanXmlForRuntimeFlags(load(xml), result);
    return result.script;
  }

  std::string guidLine(const std::string& xml) {
    ScriptResult result;
    parser->addProjectGuidSetup(result, load(xml));
    return result.script;
  }
};

}  // namespace

TEST_F(PreludeTest, theObjectTableAndNullSafetyComeFirst) {
  ScriptResult settings;
  parser->addLuaSettings(settings);
  ScriptResult nilConditions;
  parser->handleLuaNilConditions(nilConditions);
  EXPECT_EQ(settings.script, "objects = {}\n" + nilConditions.script.str());
  EXPECT_EQ(nilConditions.script,
            "_nullValMT = { __eq = function(a, b) return false end, __lt = function(a, b) return false end, "
            "__le = function(a, b) return false end, __add = function(a, b) return 0 end, "
            "__sub = function(a, b) return 0 end, __mul = function(a, b) return 0 end, "
            "__tostring = function() return 'nil' end }\n"
            "_nullVal = setmetatable({}, _nullValMT)\n"
            "_nullObjMT = { __index = function() return _nullVal end, __newindex = function() end }\n"
            "_nullObj = setmetatable({}, _nullObjMT)\n"
            "_globalVarsMT = { __index = function(t, k)\n"
            "  if k == 'functions' then return rawget(t, k) end\n"
            "  return _nullObj\n"
            "end }\n");
}

// A missing global resolves in two steps: the metatable of globalVars returns _nullObj, and any
// field of that returns _nullVal. Reads, comparisons and arithmetic on absent objects therefore go
// on without a Lua error.
TEST_F(PreludeTest, missingGlobalsReadAsTheNullValueInStockLua) {
  const std::string program = prelude();
  EXPECT_EQ(luacCheck(program), "");
  // The "nil" of the second case is the text __tostring produces, not a real nil, which is why the
  // rawequal case is needed too. The assignment case relies on the empty __newindex: _nullObj is
  // shared, so a stored field would show up on every other missing global.
  const std::pair<const char*, const char*> cases[] = {
      {"rawequal(main.globalVars.missing.field, _nullVal)", "true"},
      {"main.globalVars.missing.field", "nil"},
      {"main.globalVars.missing.field < 1", "false"},
      {"main.globalVars.missing.field <= 1", "false"},
      {"main.globalVars.missing.field == _nullObj", "false"},
      {"main.globalVars.missing.field + 5", "0"},
      {"main.globalVars.missing.field - 5", "0"},
      {"main.globalVars.missing.field * 5", "0"},
      {"type(main.globalVars.functions)", "table"},
      {"rawequal(main.globalVars.functions, rawget(main.globalVars, 'functions'))", "true"},
      {"(function() main.globalVars.missing.field = 1; return main.globalVars.missing.field end)()", "nil"},
      {"type(objects)", "table"},
      {"next(multiplayerTemplates)", "nil"},
  };
  for (const auto& [expression, value] : cases) EXPECT_EQ(eval(program, expression), value) << expression;
}

TEST_F(PreludeTest, theStockInterpreterRunsThePrelude) {
  // A failed assert would end the script before its print, so finding the printed text proves that
  // both checks held.
  const std::string program = prelude() +
                              "assert(rawequal(main.globalVars.missing.field, _nullVal))\n"
                              "assert(safeCall(function() error('broken') end) == nil)\n"
                              "print('prelude ran')\n";
  std::string output;
  EXPECT_TRUE(runStockLua(program, output)) << output;
  EXPECT_NE(output.find("prelude ran"), std::string::npos) << output;
}

TEST_F(PreludeTest, safeCallReturnsTheFirstResultOrNilOnFailure) {
  const std::string program = prelude();
  EXPECT_EQ(eval(program, "safeCall(function() error('broken') end)"), "nil");
  // The function returns two values but select counts one, so further results are dropped and a
  // call in the middle of an argument list can't shift what follows.
  EXPECT_EQ(eval(program, "select('#', safeCall(function() return 1, 2 end))"), "1");
  EXPECT_EQ(eval(program, "safeCall(function(a, b) return a + b end, 2, 3)"), "5");
  EXPECT_EQ(eval(program, "(function() safeCall(error, 'x'); return 'went on' end)()"), "went on");
}

// What the engine's reportScriptError heard, as "block: message" lines.
constexpr const char* kReportRecorder =
    "engine = { heard = {} }\n"
    "engine.reportScriptError = function(message, block)\n"
    "  engine.heard[#engine.heard + 1] = tostring(block) .. ': ' .. tostring(message)\n"
    "end\n";

// Blocks may nest, and an error is reported under the innermost block running when it was raised.
// This requires the block id to be put back whenever a block ends.
TEST_F(PreludeTest, aBlockThatFailsCostsOnlyItselfAndItsErrorsNameIt) {
  // Block 4 fails inside a safeCall and is reported as 4. Control returns to block 3, whose own
  // error is then reported as 3 and skips the assignment to never. The last failure lies outside
  // any block and carries nil. Passing level 0 to error keeps Lua from adding a position to the
  // messages.
  const std::string program = prelude() + kReportRecorder +
                              "_zrv_runBlock(3, function()\n"
                              "  _zrv_runBlock(4, function() safeCall(function() error('in four', 0) end) end)\n"
                              "  error('in three', 0)\n"
                              "  never = true\n"
                              "end)\n"
                              "safeCall(function() error('outside', 0) end)\n"
                              "after = true\n";
  EXPECT_EQ(eval(program, "table.concat(engine.heard, ' / ')"), "4: in four / 3: in three / nil: outside");
  // The program went on after the failures, the line behind the error in block 3 did not run, and
  // no block id was left set.
  EXPECT_EQ(eval(program, "tostring(after) .. tostring(never) .. tostring(_zrv_blockId)"), "truenilnil");
  // Without the engine's report, Lua's print says it.
  std::string output;
  EXPECT_TRUE(runStockLua(prelude() + "_zrv_runBlock(1, function() error('boom', 0) end)\nprint('went on')\n", output));
  // The tab is what print puts between two arguments.
  EXPECT_NE(output.find("Lua Error:\tboom\nwent on"), std::string::npos) << output;
}

TEST_F(PreludeTest, attributeHelpersTolerateAMissingTable) {
  // The call on nil runs as part of the program, so if it raised an error, eval would return that
  // error instead of 4.
  const std::string program = prelude() + "t = {}\nsetAttribute(t, 'k', 4)\nsetAttribute(nil, 'k', 4)\n";
  EXPECT_EQ(eval(program, "getAttribute(t, 'k')"), "4");
  EXPECT_EQ(eval(program, "getAttribute(nil, 'k')"), "nil");
}

TEST_F(PreludeTest, arraysAreZeroBasedWithALength) {
  // The three tables cover a filled array, an empty one and one with a text key. For the first,
  // Lua's own length operator counts from 1 and would give 2, while length must also count index 0
  // and give 3.
  const std::string program = prelude() + "a = setmetatable({[0] = 'x', [1] = 'y', [2] = 'z'}, _arrayMT)\n"
                                          "e = setmetatable({}, _arrayMT)\n"
                                          "s = setmetatable({['3'] = 'text key'}, _arrayMT)\n";
  EXPECT_EQ(eval(program, "a.length"), "3");
  // Keys convert both ways: the text '1' finds the number key 1 here, and the number 3 finds the
  // text key '3' below.
  EXPECT_EQ(eval(program, "a['1']"), "y");
  EXPECT_EQ(eval(program, "e.length"), "0");
  EXPECT_EQ(eval(program, "s[3]"), "text key");
  EXPECT_EQ(eval(program, "a.other"), "nil");
}

TEST_F(PreludeTest, spawnedInstancesRunTheTemplateAndOnlyReceive) {
  // The init function replaces self.model with a new table, so the send and receive flags read
  // below must have been put there after init ran. Spawning from an unknown template must raise
  // nothing and leave the first instance in place.
  const std::string program = prelude() +
                              "multiplayerTemplates['g1'] = {classObj = {init = function(self, parent, guid, player)\n"
                              "  self.model = {guid = guid, player = player}\n"
                              "  spawned = self\n"
                              "end}}\n"
                              "zrvSpawnInstance('g1', 'g2', 'p1')\n"
                              "zrvSpawnInstance('unknown', 'g3', 'p2')\n";
  EXPECT_EQ(eval(program, "spawned.model.guid .. spawned.model.player"), "g2p1");
  EXPECT_EQ(eval(program, "spawned.model.multiPlayerSend"), "0");
  EXPECT_EQ(eval(program, "spawned.model.multiPlayerReceive"), "1");
}

TEST_F(PreludeTest, mouseButtonRequestsFollowWhatTheDocumentReads) {
  EXPECT_EQ(runtimeLines("<Quillmoor3D><If var=\"mouse.x\"/></Quillmoor3D>"), "");
  EXPECT_EQ(runtimeLines("<Quillmoor3D><Group><If var=\"mouse.isRightMouseDown\"/></Group></Quillmoor3D>"),
            "engine.setNeedsRightMouseButton(1)\n");
  // The attribute names the right button first, yet the left request is emitted first: the output
  // order is fixed and doesn't follow the text. The root's own attributes are scanned as well.
  EXPECT_EQ(runtimeLines("<Quillmoor3D a=\"mouse.isRightMouseDown or mouse.isLeftMouseDown\"/>"),
            "engine.setNeedsLeftMouseButton(1)\nengine.setNeedsRightMouseButton(1)\n");
  // The match is case-sensitive.
  EXPECT_EQ(runtimeLines("<Quillmoor3D a=\"Mouse.isLeftMouseDown\"/>"), "");
}

TEST_F(PreludeTest, eachScanMarksTheParentsOfMouseConditionsForTheMeshCache) {
  // Marked by hand before the scan, to show that a scan clears earlier marks.
  engine->markMeshCacheEligibleXmlId(40);
  runtimeLines(R"(<Quillmoor3D id="0"><Cube id="7"><IfMouse id="8"/></Cube><Group><IfMouse/></Group>
      <Cube id="9"><Plain/></Cube></Quillmoor3D>)");
  EXPECT_TRUE(engine->isMeshCacheEligibleXmlId(7));
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(9));
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(40)) << "each scan starts afresh";
  // The Group above holds a mouse condition but has no id, and it must not leave a mark under -1.
  EXPECT_FALSE(engine->isMeshCacheEligibleXmlId(-1));
}

TEST_F(PreludeTest, theProjectGuidKeepsOnlyGuidCharacters) {
  // Braces, the space and the quote are dropped, but the x stays, so letters outside the
  // hexadecimal range survive. Dropping the quote matters because the value is placed inside a
  // quoted Lua string.
  EXPECT_EQ(guidLine(R"(<Quillmoor3D guidId="{1b4e28ba-2FA1} &quot;x"/>)"),
            "safeCall(function() engine.multiplayer:setProjectGuid(\"1b4e28ba-2FA1x\") end)\n");
  // An empty guidId falls back to guid.
  EXPECT_EQ(guidLine(R"(<Quillmoor3D guidId="" guid="abc"/>)"),
            "safeCall(function() engine.multiplayer:setProjectGuid(\"abc\") end)\n");
  // Nothing is left after filtering, so no call is emitted at all.
  EXPECT_EQ(guidLine(R"(<Quillmoor3D guidId="{} &quot;"/>)"), "");
  EXPECT_EQ(guidLine("<Quillmoor3D/>"), "");
}

TEST_F(PreludeTest, theCoroutineSetUpKeepsTheGlobalsAGameCannotLose) {
  EXPECT_EQ(parser->getPreservedGlobalsScript(),
            "-- Store strong references to prevent GC from collecting critical globals\n"
            "_zrv_preserved_globals = {\n"
            "    main = main,\n    objects = objects,\n    safeCall = safeCall,\n"
            "    isRunning = isRunning,\n    sin = sin,\n    cos = cos\n"
            "}\n\n");
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the script and ignores the rest.
  EXPECT_EQ(parser->getCoroutineSetupScript().rfind("\n_zrv_coroutine = main.co\n_zrv_resume_count = 0\n\n", 0), 0u);
}

// One state is kept for all the calls, because each resume has to continue where the previous one
// yielded.
TEST_F(PreludeTest, theResumeFunctionStepsTheMainCoroutineOnce) {
  const std::string program = coroutineProgram("step = 1\ncoroutine.yield()\nstep = 2\ncoroutine.yield()\n");
  EXPECT_EQ(luacCheck(program), "");
  LuaState state;
  LuaState::openLibraries(state, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::Table, LuaLibrary::String,
                                  LuaLibrary::Math});
  ASSERT_TRUE(LuaState::run(state, program, "=program"));
  auto resume = [&] {
    const LuaCallResult result = LuaState::run(state, "local s, e = _zrv_resumeCoroutine() return s, tostring(e), tostring(step)",
                                               "=resume");
    EXPECT_TRUE(result) << result.error;
    // A gtest ASSERT can't be used in a lambda that returns a value, so a failed call yields a
    // marker that matches none of the expected texts.
    if (!result || result.values.size() < 3) return std::string("?");
    return result.values[0].as<std::string>() + " " + result.values[1].as<std::string>() + " " +
           result.values[2].as<std::string>();
  };
  EXPECT_EQ(resume(), "suspended nil 1");
  EXPECT_EQ(resume(), "suspended nil 2");
  // The third call runs from the second yield to the end of the body. The fourth finds the
  // coroutine already dead and still gives no error, so calling again after the end is harmless.
  EXPECT_EQ(resume(), "dead nil 2");
  EXPECT_EQ(resume(), "dead nil 2");
}

TEST_F(PreludeTest, aFailingCoroutineReportsItsErrorAndIsDead) {
  const std::string program = coroutineProgram("error('broken', 0)\n");
  EXPECT_EQ(eval(program, "select(2, _zrv_resumeCoroutine())"), "broken");
  // With the coroutine variable cleared, the function returns a message as its second result
  // instead of raising an error.
  EXPECT_EQ(eval(program, "(function() _zrv_coroutine = nil; return select(2, _zrv_resumeCoroutine()) end)()"),
            "_zrv_coroutine is nil");
}

TEST_F(PreludeTest, clearedGlobalsAreRestoredAfterAResume) {
  // The body runs only at the first resume, after the set-up script has stored its references. One
  // global is set to nil and the other to false, and both must come back.
  const std::string program = coroutineProgram("main = nil\nsafeCall = false\ncoroutine.yield()\n");
  EXPECT_EQ(eval(program, "(function() _zrv_resumeCoroutine(); return type(main) .. type(safeCall) end)()"),
            "tablefunction");
}
