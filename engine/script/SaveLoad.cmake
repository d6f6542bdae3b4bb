# Save and load: games' values kept between runs as JSON documents in the
# key-value store, reached from Lua as engine.saveLoad.
target_sources(Zorvane3DEngine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SaveLoadJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrvSaveLoad.cpp
)
target_link_libraries(Zorvane3DEngine PRIVATE nlohmann_json::nlohmann_json)

zrv_add_test(NAME ZrvSaveLoadTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SaveLoadJsonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZrvSaveLoadTest.cpp
  LIBS Zorvane3DEngine PkgConfig::LUA nlohmann_json::nlohmann_json)
