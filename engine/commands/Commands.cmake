# Generators of the flow-control and variable commands: conditions, script
# and counted loops, functions and calls, variables.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CallParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseIfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ForParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncrementParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalVariableCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwnLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarParser.cpp
)

zrv_add_test(NAME ZrvCommandTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CallParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IfParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VarParserTest.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/ElementGeneratorTestFixture.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA PkgConfig::BULLET)
target_compile_definitions(ZrvCommandTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
