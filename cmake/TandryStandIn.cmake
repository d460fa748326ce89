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
