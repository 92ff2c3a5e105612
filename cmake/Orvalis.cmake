# Helpers shared by every folder's CMakeLists.txt.

# orvalis_library(<name> [DIR <dir>] [PUBLIC <targets...>] [PRIVATE <targets...>])
# A static library of every .cpp directly inside DIR (default: the current folder). PUBLIC
# names what the library's own headers include; PRIVATE what only its sources use.
function(orvalis_library name)
  cmake_parse_arguments(ARG "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvalis_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# orvalis_test(<name> [DIR <dir>] [DEPS <targets...>])
# One GoogleTest executable of every .cpp inside DIR; each test case becomes a CTest test.
function(orvalis_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvalis_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVALIS_BIN_DIR="${ORVALIS_BIN_DIR}"
    ORVALIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVALIS_ARTIFACTS_DIR="${ORVALIS_ARTIFACTS_DIR}")
  add_dependencies(${name} orvalis_data)
  include(GoogleTest)
  # Labelled with the executable's name, so that a set of executables can be run alone.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${name})
endfunction()

# orvalis_bus_test(<name> [DIR <dir>] [DEPS <targets...>])
# One GoogleTest executable of every .cpp inside DIR, with the stand-in desktop services of
# tests/platform/session, run as one CTest test under dbus-run-session: a private bus that
# lives as long as the test.
function(orvalis_bus_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  find_program(ORVALIS_DBUS_RUN_SESSION dbus-run-session REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/platform/session/FakeSessionServices.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvalis_testsupport PkgConfig::LIBSYSTEMD GTest::gtest
                        GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVALIS_BIN_DIR="${ORVALIS_BIN_DIR}"
    ORVALIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVALIS_ARTIFACTS_DIR="${ORVALIS_ARTIFACTS_DIR}")
  add_dependencies(${name} orvalis_data)
  add_test(NAME ${name} COMMAND ${ORVALIS_DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
endfunction()

# orvalis_fuzz(fuzz_<what> SOURCE <file> [DEPS <targets...>])
# The seed corpus of fuzz_<what> is tests/fuzz/<what>/. Always: a CTest test that replays
# every seed through the entry point, so the target keeps building and the seeds stay clean.
# With ORVALIS_FUZZ: the libFuzzer binary.
function(orvalis_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  string(REGEX REPLACE "^fuzz_" "" corpus_name ${name})
  set(ARG_CORPUS ${CMAKE_SOURCE_DIR}/tests/fuzz/${corpus_name})
  if(NOT IS_DIRECTORY ${ARG_CORPUS})
    message(FATAL_ERROR "${name}: no seed corpus in ${ARG_CORPUS}")
  endif()
  add_executable(${name}_replay ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name}_replay PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${ARG_CORPUS})
  if(ORVALIS_FUZZ)
    add_executable(${name} ${ARG_SOURCE})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name})
  endif()
endfunction()
