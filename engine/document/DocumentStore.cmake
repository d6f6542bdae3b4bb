# Game document store: documents with ids and GUIDs, format migration, edit
# operations with undo history and the edit-group guard, autosave and export
# text.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/XmlCanonical.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvDocumentHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvEditGroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvElementRef.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvGuid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesAutoSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesHeldEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesLua.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvXmlHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvXmlMigration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvXmlNode.cpp
)
target_link_libraries(Zorvane3DDocument PRIVATE ZLIB::ZLIB nlohmann_json::nlohmann_json)

zrv_add_test(NAME ZrvDocumentTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XmlCanonicalTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvEditGroupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvGuidTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesAutoSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesExportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesHeldEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesLuaTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvUndoReplayPropertyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvXmlHistoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvXmlMigrationTest.cpp
  LIBS Zorvane3DEngine)
# Each defines its own kGame; batched together they would clash.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesAutoSaveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSourceFilesEditTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
