# Script runner: the frame-budgeted road from the game document to its
# running Lua program (incremental generation, hand-over, coroutine and
# block execution) and the one-call code-block generation.
target_sources(Zorvane3DEngine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerPipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvScriptErrors.cpp
)

zrv_add_test(NAME ZrvRunnerTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerEngineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeRunnerPipelineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunnerTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserCodeBlocksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserIncrementalTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvScriptErrorsTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA)
target_compile_definitions(ZrvRunnerTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_LUA="${ZRV_LUA}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
