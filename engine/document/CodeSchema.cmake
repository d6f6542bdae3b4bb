# Code schema: the schema of game documents, its validator and the assets
# document of game packages.
target_sources(Zorvane3DDocument PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CodeSchema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeSchemaAssets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchemaValidator.cpp
)

# The programs' data files (media/ of the repository) sit beside the programs
# as bin/media, which resources.cfg names. configure_file makes every copied
# file a configure dependency, so an edited file is copied again by the next
# build; the glob notices added files.
file(GLOB_RECURSE ZRV_MEDIA_FILES CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}/media ${CMAKE_SOURCE_DIR}/media/*)
foreach(file IN LISTS ZRV_MEDIA_FILES)
  configure_file(${CMAKE_SOURCE_DIR}/media/${file} ${ZRV_BIN_DIR}/media/${file} COPYONLY)
endforeach()
# A picture moved or removed in media/ goes from the copy too: a stale one
# would still be found under its old name. The build's own pictures stay.
file(GLOB_RECURSE ZRV_COPIED_PICTURES RELATIVE ${ZRV_BIN_DIR}/media ${ZRV_BIN_DIR}/media/*.png)
foreach(file IN LISTS ZRV_COPIED_PICTURES)
  if(NOT file IN_LIST ZRV_MEDIA_FILES AND NOT file IN_LIST ZRV_GENERATED_MEDIA_PICTURES)
    file(REMOVE ${ZRV_BIN_DIR}/media/${file})
  endif()
endforeach()

zrv_add_test(NAME ZrvSchemaTests LABEL headless
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CodeSchemaTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeSchemaAssetsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodeSchemaFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaTestFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SchemaValidatorTest.cpp
  LIBS Zorvane3DEngine)
target_compile_definitions(ZrvSchemaTests PRIVATE ZRV_TEST_MEDIA_DIR="${ZRV_BIN_DIR}/media")
# Defines its own names(), as CodeSchemaTest.cpp does.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CodeSchemaFileTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
