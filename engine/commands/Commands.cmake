# Generators of the command elements: flow control, variables, timing and
# saved values; input, physics and object actions; animations and the
# camera; the game's set-up and shadow set-up; sounds and shader parameters;
# the multiplayer connection, its events, the player's score and the local
# player's objects.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AddRayCastParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimateParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArrayParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CallParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraControllerParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionEventParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseIfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FixedLineParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ForParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfButtonPressedParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfCollisionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfJoyPressedParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfKeyParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfMouseParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfMyPlayerParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IfRayHitParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncrementParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadAnimationParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalVariableCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoveCameraParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnReadyParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwnLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PollingConditionParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PushParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RotateTowardsParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveFileArguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaAttributeValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetArrayParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetCameraParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetLevelParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetPlayerScoreParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetRandomParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetShaderParamParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupShadowParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShaderValueText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundCommandParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeoutParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VertexListParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaitParser.cpp
)

zrv_add_test(NAME ZrvCommandTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnimationCameraPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnimationCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArrayParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CallParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlowGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionCallersPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionNameCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunctionVariablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IfParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeywordTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiplayerCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiplayerCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetLevelParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetRandomParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetShaderParamParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetupCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetupCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeoutParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VarParserTest.cpp
    ${CMAKE_SOURCE_DIR}/engine/models/ModelFixtures.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/ElementGeneratorTestFixture.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/PendingCommandParser.cpp
    ${CMAKE_SOURCE_DIR}/engine/sound/SoundTestFiles.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA PkgConfig::BULLET PkgConfig::SNDFILE)
target_compile_definitions(ZrvCommandTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media"
  ZRV_RELAY_STAND_IN="${CMAKE_SOURCE_DIR}/testing/RelayStandIn.cjs"
  ZRV_EVERY_COMMAND_GAME="${CMAKE_SOURCE_DIR}/tools/fuzz/corpus/document/every-command.xml")

zrv_add_test(NAME ZrvObjectCommandTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FlowGeneratorTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IfMouseParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectCommandParsersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectCommandsPlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PollingConditionParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PushParserTest.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/ElementGeneratorTestFixture.cpp
    ${CMAKE_SOURCE_DIR}/engine/script/PendingCommandParser.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA PkgConfig::BULLET)
target_compile_definitions(ZrvObjectCommandTests PRIVATE
  ZRV_LUAC="${ZRV_LUAC}" ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")

zrv_add_test(NAME ZrvInputCommandGlTests LABEL gl SHARED_WINDOW_SUITES ".*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InputCommandsPlayGlTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA)
target_compile_definitions(ZrvInputCommandGlTests PRIVATE ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")

# A played game's camera, set-up, shader parameter and connection commands as
# the window shows them.
zrv_add_test(NAME ZrvCommandGlTests LABEL gl SHARED_WINDOW_SUITES "SetShaderParamGlTest"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CameraCommandsGlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiplayerCommandsGlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetShaderParamGlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetupCommandsGlTest.cpp
  LIBS Zorvane3DEngine ZrvTestSupport)
