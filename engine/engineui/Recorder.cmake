# The UI item recorder and the recorded widgets that feed it.
zrv_add_test(NAME ZrvRecorderTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RecordedWidgetsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvImguiUiTrackerTest.cpp
  LIBS Zorvane3DEngine)

add_executable(ZrvRecorderBenchmark ${CMAKE_CURRENT_LIST_DIR}/RecorderBenchmark.cpp)
target_link_libraries(ZrvRecorderBenchmark PRIVATE Zorvane3DEngine)
