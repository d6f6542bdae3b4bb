# Script generator: the game document becomes one Lua program. Result
# records, Lua text utilities, the command generator base, the generator
# with its keyword table, the program prelude, the compile check and the
# frame-budgeted and code-block forms of generation. The runner, which runs
# programs on the engine's Lua state, is the engine's.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandBaseContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandBaseExpressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeferredChunkChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionNameCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaChunkCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaLocalBudget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LuaReservedGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProtectedBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptErrorLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParserCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParserErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParserPrelude.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParserCodeBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptParserIncremental.cpp
)
target_sources(Zorvane3DEngine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CodeRunner.cpp)

# Generated programs are also checked with the stock Lua compiler.
find_program(ZRV_LUAC NAMES luac5.4 REQUIRED)
find_program(ZRV_LUA NAMES lua5.4 REQUIRED)

zrv_add_test(NAME ZrvGeneratorTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandBaseContextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandBaseExpressionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandBaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LuaChunkCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PendingCommandParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserPreludeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptResultTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserSchemaFileTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA)
target_compile_definitions(ZrvGeneratorTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_LUA="${ZRV_LUA}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
