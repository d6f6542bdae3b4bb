# Screen-point picking, the viewpoint and the mesh geometry cache.
target_sources(Zorvane3DEngine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScreenMapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngineMeshGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEnginePicking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvViewpoint.cpp
)

zrv_add_test(NAME ZrvPickingTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PickingTestMeshes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEngineMeshGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvViewpointTest.cpp
  LIBS Zorvane3DEngine)

zrv_add_test(NAME ZrvPickingGlTests LABEL gl SHARED_WINDOW_SUITES ".*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PickingTestMeshes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Zorvane3DEnginePickingGlTest.cpp
  LIBS Zorvane3DEngine)
