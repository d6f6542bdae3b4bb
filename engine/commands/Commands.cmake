# Generators of the flow-control, variable, timing and save/load commands:
# conditions, script and counted loops, functions and calls, variables,
# arrays, random numbers, waits, time-outs, the ready event, saved values,
# levels and restart.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArrayParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CallParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseIfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FixedLineParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ForParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncrementParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalVariableCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnReadyParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwnLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveFileArguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetArrayParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetLevelParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetRandomParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeoutParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaitParser.cpp
)

zrv_add_test(NAME ZrvCommandTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArrayParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IfParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetLevelParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetRandomParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeoutParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VarParserTest.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/ElementGeneratorTestFixture.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA PkgConfig::BULLET)
target_compile_definitions(ZrvCommandTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
