# Helpers shared by every folder, so that warnings and layout rules are set in one place.

include_guard(GLOBAL)

# The project's own code is built with warnings as errors; system headers
# (GoogleTest, Google Benchmark) are not.
function(qide_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# qide_add_library(<name> SOURCES ... [DEPENDS ...])
# A subsystem library. Includes are written from the project root
# ("support/strings.h"), so the root is the public include directory.
function(qide_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  qide_set_warnings(${name})
endfunction()

# qide_add_executable(<name> SOURCES ... DEPENDS ...)
function(qide_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  qide_set_warnings(${name})
endfunction()

# qide_add_test(<name> SOURCES ... DEPENDS ...)
# One GoogleTest binary; every TEST in it becomes its own CTest case.
function(qide_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  qide_set_warnings(${name})
  # Where the tests find the programs under test and their own fixtures.
  target_compile_definitions(${name} PRIVATE QIDE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             QIDE_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "QIDE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# qide_add_benchmark(<name> SOURCES ... DEPENDS ...)
function(qide_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  qide_set_warnings(${name})
endfunction()
