# Generators of the commands that react to input and physics and act on the
# object they stand in: keys, mouse, on-screen joysticks and buttons,
# collisions, rays, forces, turning, vertex edits and object actions.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AddRayCastParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfButtonPressedParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfCollisionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfJoyPressedParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfKeyParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfMouseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfRayHitParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PollingConditionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RotateTowardsParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VertexListParser.cpp
)

zrv_add_test(NAME ZrvObjectCommandTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FlowGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IfMouseParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectCommandParsersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PollingConditionParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushParserTest.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/ElementGeneratorTestFixture.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA PkgConfig::BULLET)
target_compile_definitions(ZrvObjectCommandTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")

zrv_add_test(NAME ZrvInputCommandGlTests LABEL gl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InputCommandsPlayGlTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA)
target_compile_definitions(ZrvInputCommandGlTests PRIVATE ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
