# Element generators: scene objects, containers, submodels and shaders.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClassBaseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommentParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MergeParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShaderParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubModelParser.cpp
)

# Generated programs are checked with the stock Lua compiler.
find_program(ZRV_LUAC NAMES luac5.4 REQUIRED)

zrv_add_test(NAME ZrvElementGeneratorTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClassBaseParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommentParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ElementGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LevelParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiteralAttributesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LuaLocalBudgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MergeParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PendingCommandParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayOnlyBlocksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptParserDepthTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShaderParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SubModelParserTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA)
target_compile_definitions(ZrvElementGeneratorTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
