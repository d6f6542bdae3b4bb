# Test executables: GoogleTest, discovered by CTest when the tests run (not at
# build time), labelled "headless", "gl" or "slow".
#
#   zrv_add_test(NAME <exe> LABEL headless|gl|slow [LOCK <resource>] [COST <seconds>]
#                [SHARED_WINDOW_SUITES <regex>] SOURCES <files...> LIBS <targets...>)
#
# GL tests need an X display: scripts/test starts one X server per parallel
# job and CTest gives each GL test one of them (the "displays" resource, read
# by the test's main). They carry a time-out so a missing display fails them
# instead of hanging the run.
#
# COST is the time a test of the program is expected to take: a run without
# timings of an earlier one (a fresh clone) starts the costliest first, so a
# long test does not begin last and hold up the end of the run. GL tests
# default to a few seconds, ahead of the headless ones.
#
# Slow tests are headless tests that run real outside tools (Java programs,
# signers); they get a longer time-out.
#
# SHARED_WINDOW_SUITES names the test suites (a regular expression) whose
# tests share one engine window opened for the suite: each such suite runs as
# one CTest test, "<Suite>.*", in one process, so the window opens once. The
# program's other tests run one per process.

include(GoogleTest)

# The time-outs catch hangs, not slowness: sanitized code runs a few times
# slower, so its tests get three times as long (ZRV_TEST_SLOWDOWN times the
# plain build's limit; tests added with add_test scale their limits by it too).
set(ZRV_TEST_SLOWDOWN 1)
if(ZRV_SANITIZE)
  set(ZRV_TEST_SLOWDOWN 3)
endif()

function(zrv_add_test)
  cmake_parse_arguments(ZT "" "NAME;LABEL;LOCK;COST;SHARED_WINDOW_SUITES" "SOURCES;LIBS" ${ARGN})
  if(NOT ZT_LABEL MATCHES "^(headless|gl|slow)$")
    message(FATAL_ERROR "zrv_add_test(${ZT_NAME}): LABEL must be headless, gl or slow")
  endif()
  add_executable(${ZT_NAME} ${ZT_SOURCES})
  # Test code is compiled for build speed: unoptimised, with line tables for
  # backtraces. The code under test keeps the build type's flags.
  target_compile_options(${ZT_NAME} PRIVATE -O0 -g1)
  # Test sources are compiled in batches, so the test framework's and the
  # engine's headers are parsed once per batch instead of once per file.
  # File-local helpers therefore need names unique within their test program
  # (or the file is left out with SKIP_UNITY_BUILD_INCLUSION). In a batch
  # every fixture lives in an included file, which GCC would warn about for
  # each test of a fixture in an anonymous namespace.
  set_target_properties(${ZT_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8 ZRV_TEST_PROGRAM ON)
  target_compile_options(${ZT_NAME} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${ZT_NAME} PRIVATE ${ZT_LIBS} ZrvTestSupport GTest::gmock)
  # The longest GL tests (many play and stop cycles under software GL) take
  # about two minutes on two cores and four times that on a machine loaded
  # five times over.
  math(EXPR headless_timeout "120 * ${ZRV_TEST_SLOWDOWN}")
  math(EXPR gl_timeout "450 * ${ZRV_TEST_SLOWDOWN}")
  math(EXPR slow_timeout "600 * ${ZRV_TEST_SLOWDOWN}")
  set(properties LABELS ${ZT_LABEL} TIMEOUT ${headless_timeout})
  if(ZT_LABEL STREQUAL "slow")
    set(properties LABELS slow TIMEOUT ${slow_timeout})
  endif()
  if(ZT_LABEL STREQUAL "gl")
    # A server of its own: many clients rendering on one X server at once
    # slow each other down and the server starts refusing clients.
    set(properties LABELS gl TIMEOUT ${gl_timeout} RESOURCE_GROUPS displays:1)
    if(NOT ZT_COST)
      set(ZT_COST 3)
    endif()
  elseif(ZT_LOCK)
    # Tests that share something of the machine (fixed ports) run one at a
    # time.
    list(APPEND properties RESOURCE_LOCK ${ZT_LOCK})
  endif()
  if(ZT_COST)
    list(APPEND properties COST ${ZT_COST})
  endif()
  if(ZT_SHARED_WINDOW_SUITES)
    zrv_discover_suites(${ZT_NAME} "${ZT_SHARED_WINDOW_SUITES}" "${properties}")
    return()
  endif()
  gtest_discover_tests(${ZT_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${ZRV_BIN_DIR}
    PROPERTIES ${properties})
endfunction()

# Declares the tests of a program at CTest time through ZrvSuiteTests.cmake
# (as gtest_discover_tests does for one test per process). `properties` is
# the list of test properties; its TIMEOUT and COST are those of one test.
function(zrv_discover_suites name suites properties)
  cmake_parse_arguments(P "" "TIMEOUT;COST" "" ${properties})
  if(NOT P_COST)
    set(P_COST 1)
  endif()
  foreach(key TIMEOUT COST)
    list(FIND properties ${key} at)
    if(at GREATER -1)
      math(EXPR value_at "${at} + 1")
      list(REMOVE_AT properties ${at} ${value_at})
    endif()
  endforeach()
  list(JOIN properties " " written)
  # A suite runs its tests one after another: a hang still ends it.
  math(EXPR suite_timeout "900 * ${ZRV_TEST_SLOWDOWN}")
  set(program ${ZRV_BIN_DIR}/${name})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(NOT EXISTS [=[${output}]=] OR [=[${program}]=] IS_NEWER_THAN [=[${output}]=]\n"
    "   OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN [=[${output}]=]\n"
    "   OR [=[${CMAKE_SOURCE_DIR}/cmake/ZrvSuiteTests.cmake]=] IS_NEWER_THAN [=[${output}]=])\n"
    "  set(PROGRAM [=[${program}]=])\n"
    "  set(SUITES [=[${suites}]=])\n"
    "  set(WORKING_DIRECTORY [=[${ZRV_BIN_DIR}]=])\n"
    "  set(PROPERTIES [=[${written}]=])\n"
    "  set(PER_TEST_COST ${P_COST})\n"
    "  set(TEST_TIMEOUT ${P_TIMEOUT})\n"
    "  set(SUITE_TIMEOUT ${suite_timeout})\n"
    "  set(OUTPUT [=[${output}]=])\n"
    "  include([=[${CMAKE_SOURCE_DIR}/cmake/ZrvSuiteTests.cmake]=])\n"
    "endif()\n"
    "include([=[${output}]=])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
