# Generators of the animation and camera commands: property tweens with
# their completion blocks, animation clips, the camera controller, and the
# camera's placement and moves.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimateParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraControllerParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadAnimationParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoveCameraParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetCameraParser.cpp
)

target_sources(ZrvCommandTests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimationCameraPlayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimationCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraCommandsTest.cpp
  ${CMAKE_SOURCE_DIR}/engine/models/ModelFixtures.cpp
)

# A played game's camera commands as the window shows them.
zrv_add_test(NAME ZrvCameraCommandsGlTests LABEL gl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraCommandsGlTest.cpp
  LIBS Zorvane3DEngine ZrvTestSupport)
