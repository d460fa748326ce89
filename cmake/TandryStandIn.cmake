# Integration tests against the loopback stand-in server and companion (testing/server/).
# testing/CMakeLists.txt registers the fixture tests that start and stop one stand-in for the whole run;
# every test that needs it calls tandry_use_standin(<test name>) and reads TANDRY_STANDIN_INFO, a JSON
# file {"url": "http://127.0.0.1:PORT", "control": "http://127.0.0.1:CPORT"}. Tests share the server
# and keep apart by creating their own account through the control API.

set(TANDRY_STANDIN_INFO "${PROJECT_BINARY_DIR}/testing/standin/info.json"
    CACHE INTERNAL "Where the running stand-in writes its addresses")

find_program(TANDRY_NODE NAMES node nodejs)

function(tandry_use_standin test_name)
  if(NOT TANDRY_NODE)
    message(STATUS "node not found: ${test_name} is skipped (it needs the stand-in server)")
    set_tests_properties(${test_name} PROPERTIES DISABLED TRUE)
    return()
  endif()
  set_property(TEST ${test_name} APPEND PROPERTY FIXTURES_REQUIRED tandry_standin)
  set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT "TANDRY_STANDIN_INFO=${TANDRY_STANDIN_INFO}")
endfunction()

# One Qt Test source against the stand-in over real sockets, with the sync engine's test harness
# (client/sync/tests/integration: its objects and its folder on the include path) unless NO_HARNESS, and a time
# limit of two minutes unless TIMEOUT says otherwise; in the test program PROGRAM, else a program of its own.
#   tandry_standin_test(NAME test SOURCES a.cpp ... LIBS ... [PROGRAM program] [NO_HARNESS] [INCLUDES dir ...]
#                       [TIMEOUT seconds])
function(tandry_standin_test)
  cmake_parse_arguments(S "NO_HARNESS" "NAME;TIMEOUT;PROGRAM" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 120)
  endif()
  if(NOT S_PROGRAM)
    set(S_PROGRAM ${S_NAME})
  endif()
  set(libs ${S_LIBS} tandry_standin_client Qt6::Network)
  set(includes ${S_INCLUDES})
  if(NOT S_NO_HARNESS)
    list(PREPEND libs sync_integration_harness sync_test_support)
    list(APPEND includes "${PROJECT_SOURCE_DIR}/client/sync/tests/integration")
  endif()
  tandry_qtest(NAME ${S_NAME} PROGRAM ${S_PROGRAM} SOURCES ${S_SOURCES} LIBS ${libs} INCLUDES ${includes})
  set_tests_properties(${S_NAME} PROPERTIES TIMEOUT ${S_TIMEOUT})
  tandry_use_standin(${S_NAME})
endfunction()

# One such test per test_*.cpp of the calling folder, named <PREFIX>_integration_<file>, in the test program of
# the subsystem PREFIX (<PREFIX>_tests) where it has one, else in <PREFIX>_integration_tests.
#   tandry_standin_tests(PREFIX files LIBS tandry_files ... [NO_HARNESS] [INCLUDES dir ...] [TIMEOUT seconds])
function(tandry_standin_tests)
  cmake_parse_arguments(S "NO_HARNESS" "PREFIX;TIMEOUT" "LIBS;INCLUDES" ${ARGN})
  set(options "")
  if(S_NO_HARNESS)
    list(APPEND options NO_HARNESS)
  endif()
  if(S_TIMEOUT)
    list(APPEND options TIMEOUT ${S_TIMEOUT})
  endif()
  set(program ${S_PREFIX}_tests)
  if(NOT TARGET ${program})
    set(program ${S_PREFIX}_integration_tests)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    tandry_standin_test(NAME ${S_PREFIX}_integration_${name} PROGRAM ${program} SOURCES ${test} LIBS ${S_LIBS}
      INCLUDES ${S_INCLUDES} ${options})
  endforeach()
endfunction()
