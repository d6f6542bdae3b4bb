# Scene capture, the 2D pass and view settings.
target_sources(Zorvane3DEngine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngine2D.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngineCapture.cpp
)

zrv_add_test(NAME ZrvViewTests LABEL headless
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngineViewTest.cpp
  LIBS Zorvane3DEngine)

zrv_add_test(NAME ZrvCaptureGlTests LABEL gl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngine2DGlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngineCaptureGlTest.cpp
  LIBS Zorvane3DEngine)
