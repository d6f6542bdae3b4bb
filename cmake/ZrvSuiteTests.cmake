# Run by CTest, not by the build: lists a test program's tests and declares
# one CTest test per test suite whose name matches SUITES (the suite's tests
# share one engine window, which takes longer to open than most of its tests
# take), and one per test for the others. Written once per build of the
# program, then read from the cache file.
#
# Variables: PROGRAM (full path), SUITES (a regular expression of suite
# names, without a parameterised suite's prefix), WORKING_DIRECTORY,
# PROPERTIES (test properties, as they are written in set_tests_properties),
# PER_TEST_COST and TEST_TIMEOUT (of one test; a suite gets the sum of its
# tests' costs and SUITE_TIMEOUT), OUTPUT (the file of test declarations).

if(NOT EXISTS "${PROGRAM}")
  get_filename_component(name "${PROGRAM}" NAME)
  file(WRITE "${OUTPUT}" "add_test([=[${name}_NOT_BUILT]=] ${name}_NOT_BUILT)\n")
  return()
endif()

execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed
  TIMEOUT 60)
if(NOT listed EQUAL 0)
  # A test that fails in its place, so the other programs' tests still run.
  get_filename_component(name "${PROGRAM}" NAME)
  message(WARNING "Listing the tests of ${PROGRAM} failed (${listed}):\n${listing}\n${listing_errors}")
  file(WRITE "${OUTPUT}" "add_test([=[${name}_NOT_LISTED]=] \"${CMAKE_COMMAND}\" -E false)\n")
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(declarations "")
set(suite "")
set(suite_tests 0)

# Declares the suite read so far when it runs as one test.
macro(zrv_declare_suite)
  if(NOT suite STREQUAL "" AND bare_suite MATCHES "^(${SUITES})$" AND suite_tests GREATER 0)
    math(EXPR cost "${suite_tests} * ${PER_TEST_COST}")
    string(APPEND declarations
      "add_test([=[${suite}.*]=] \"${PROGRAM}\" [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${suite}.*]=] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" "
      "${PROPERTIES} TIMEOUT ${SUITE_TIMEOUT} COST ${cost})\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  # "Suite.", "Prefix/Suite.  # TypeParam = ..." or "  test  # GetParam() = ...".
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    zrv_declare_suite()
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    set(suite_tests 0)
    # Parameterised suites are matched by their name without the prefix.
    string(REGEX REPLACE "^.*/" "" bare_suite "${suite}")
    continue()
  endif()
  string(STRIP "${line}" test)
  math(EXPR suite_tests "${suite_tests} + 1")
  if(NOT bare_suite MATCHES "^(${SUITES})$")
    string(APPEND declarations
      "add_test([=[${suite}.${test}]=] \"${PROGRAM}\" [=[--gtest_filter=${suite}.${test}]=])\n"
      "set_tests_properties([=[${suite}.${test}]=] PROPERTIES WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" "
      "${PROPERTIES} TIMEOUT ${TEST_TIMEOUT} COST ${PER_TEST_COST})\n")
  endif()
endforeach()
zrv_declare_suite()
file(WRITE "${OUTPUT}" "${declarations}")
