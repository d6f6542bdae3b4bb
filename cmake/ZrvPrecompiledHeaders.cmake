# Precompiled headers: the standard library, OGRE, Dear ImGui, pugixml and
# the test framework make up nine tenths of what a typical source parses, so
# they are compiled once per set of flags and loaded by every source.
#
# Two sets of flags exist: libraries (optimised, position-independent) and
# test programs (unoptimised, see ZrvTesting.cmake). A precompiled header only
# serves sources compiled with the flags it was made with, so each set has an
# owner target that makes it and every other target of the set reuses it.
# Other programs (benchmarks, tools) are single sources and go without.
#
# Call zrv_precompile_headers() once, after every target has been declared.

set(ZRV_PCH_COMMON
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view> <unordered_map>
    <unordered_set> <utility> <vector>
    <OgreCamera.h> <OgreEntity.h> <OgreMaterialManager.h> <OgreRenderWindow.h> <OgreRoot.h>
    <OgreSceneManager.h> <OgreSceneNode.h> <imgui.h> <pugixml.hpp>)

set(ZRV_PCH_TESTS ${ZRV_PCH_COMMON} <gtest/gtest.h> <gmock/gmock.h>)

set(pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

# Owner of the libraries' header: a library of one empty source.
add_library(ZrvPchLibraries STATIC ${pch_dir}/Empty.cpp)
target_include_directories(ZrvPchLibraries SYSTEM PRIVATE ${ZRV_OGRE_INCLUDE_DIRS})
target_precompile_headers(ZrvPchLibraries PRIVATE ${ZRV_PCH_COMMON})

# Owner of the test programs' header: a program with the test programs' flags.
add_executable(ZrvPchTests ${pch_dir}/EmptyMain.cpp)
target_compile_options(ZrvPchTests PRIVATE -O0 -g1)
target_include_directories(ZrvPchTests SYSTEM PRIVATE ${ZRV_OGRE_INCLUDE_DIRS})
target_link_libraries(ZrvPchTests PRIVATE GTest::gmock)
target_precompile_headers(ZrvPchTests PRIVATE ${ZRV_PCH_TESTS})

function(zrv_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zrv_collect_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Library sources are compiled in batches of eight, as test sources are (see
# ZrvTesting.cmake): the OGRE and standard headers each source pulls in past
# the precompiled ones are parsed once per batch. File-local names must
# therefore be unique within their library; a source that cannot share a
# batch is marked with SKIP_UNITY_BUILD_INCLUSION.
function(zrv_precompile_headers)
  zrv_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    if(target MATCHES "^ZrvPch")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(is_test ${target} ZRV_TEST_PROGRAM)
    if(is_test)
      set(owner ZrvPchTests)
    elseif(type MATCHES "^(STATIC|SHARED)_LIBRARY$")
      set(owner ZrvPchLibraries)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    else()
      continue()
    endif()
    target_include_directories(${target} SYSTEM PRIVATE ${ZRV_OGRE_INCLUDE_DIRS})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
