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

# One Qt Test program per test_*.cpp of the calling folder, named <PREFIX>_integration_<file>, each against the
# stand-in over real sockets with the sync engine's test harness (client/sync/tests/integration).
#   tandry_standin_tests(PREFIX files LIBS tandry_files ...)
function(tandry_standin_tests)
  cmake_parse_arguments(S "" "PREFIX" "LIBS" ${ARGN})
  set(harness_dir "${PROJECT_SOURCE_DIR}/client/sync/tests/integration")
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    set(target ${S_PREFIX}_integration_${name})
    tandry_qtest(NAME ${target} SOURCES ${test}
      LIBS sync_integration_harness ${S_LIBS} tandry_standin_client Qt6::Network)
    target_include_directories(${target} PRIVATE "${harness_dir}")
    set_tests_properties(${target} PROPERTIES TIMEOUT 120)
    tandry_use_standin(${target})
  endforeach()
endfunction()
