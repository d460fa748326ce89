# Shared helpers for Tandry's own targets: warnings, tests, fuzzers, benchmarks.

# Our own code builds with warnings on and treated as errors; third-party headers come in as system headers.
function(tandry_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
endfunction()

# qmlcachegen orders parts of the C++ it writes by hashes of pointers, so two builds of the same QML file differ
# and the compiled QML never hits ccache in another clone. With a fixed hash seed and without address-space
# randomisation its output is the same every time: this points Qt's qmlcachegen target at a wrapper that runs it
# so. Called in the top folder, before any QML module, so that every folder sees the same imported target.
function(tandry_stable_qmlcachegen)
  find_package(Qt6 6.4 REQUIRED COMPONENTS QmlTools)
  get_target_property(real Qt6::qmlcachegen IMPORTED_LOCATION)
  execute_process(COMMAND setarch -R true RESULT_VARIABLE no_setarch OUTPUT_QUIET ERROR_QUIET)
  if(NOT real OR no_setarch)
    return()
  endif()
  set(wrapper "${PROJECT_BINARY_DIR}/tools/qmlcachegen")
  file(WRITE "${wrapper}.new" "#!/bin/sh\nQT_HASH_SEED=0 exec setarch -R '${real}' \"$@\"\n")
  file(CHMOD "${wrapper}.new" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  file(COPY_FILE "${wrapper}.new" "${wrapper}" ONLY_IF_DIFFERENT)
  file(REMOVE "${wrapper}.new")
  get_target_property(configs Qt6::qmlcachegen IMPORTED_CONFIGURATIONS)
  set_property(TARGET Qt6::qmlcachegen PROPERTY IMPORTED_LOCATION "${wrapper}")
  foreach(config IN LISTS configs)
    set_property(TARGET Qt6::qmlcachegen PROPERTY IMPORTED_LOCATION_${config} "${wrapper}")
  endforeach()
endfunction()

# QTEST_MAIN compiles in the folder that QFINDTESTDATA searches, by default the test's absolute build folder, so
# no test program would hit ccache in another clone. The test runs in its build folder, so "." finds the same.
function(tandry_relative_test_builddir target)
  set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ".")
endfunction()

# A Qt Test executable registered with CTest.
#   tandry_qtest(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...])
function(tandry_qtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core Test)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Core Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tandry_relative_test_builddir(${T_NAME})
  tandry_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()

# Helper sources shared by several Qt Test programs, compiled once as an object library that each of them links:
#   tandry_test_objects(name SOURCES a.cpp ... LIBS lib ...)
function(tandry_test_objects name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core Test)
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tandry_relative_test_builddir(${name})
  tandry_warnings(${name})
endfunction()

# A GoogleTest executable (for code without Qt) registered with CTest.
function(tandry_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tandry_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# A libFuzzer target plus a CTest that runs it a fixed number of times over its seed corpus (RUNS, else
# TANDRY_FUZZ_RUNS); scripts/fuzz.sh runs them longer. A dictionary (libFuzzer's -dict), when given, names the
# tokens the input's format is made of: the fuzzer cannot see Qt's own comparisons, which are not instrumented.
#   tandry_fuzz(NAME name SOURCES f.cpp LIBS lib CORPUS dir [DICT file] [RUNS n])
set(TANDRY_FUZZ_RUNS 20000 CACHE STRING "Runs of each fuzz target in its CTest test")

function(tandry_fuzz)
  cmake_parse_arguments(T "" "NAME;CORPUS;DICT;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT TANDRY_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(NOT T_RUNS)
    set(T_RUNS ${TANDRY_FUZZ_RUNS})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  target_compile_options(${T_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${T_NAME} PRIVATE -fsanitize=fuzzer)
  tandry_warnings(${T_NAME})
  set(dict_option "")
  if(T_DICT)
    set(dict_option "-dict='${T_DICT}'")
  endif()
  # The corpus is copied so that the run may add to it without touching the source tree.
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}-corpus")
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_COMMAND} -E env
      sh -c "rm -rf '${work}' && cp -r '${T_CORPUS}' '${work}' && '$<TARGET_FILE:${T_NAME}>' -runs=${T_RUNS} -max_len=4096 ${dict_option} '${work}'")
  set_tests_properties(${T_NAME} PROPERTIES LABELS fuzz)
  # scripts/fuzz.sh reads the targets from fuzz-targets.txt (see tandry_write_fuzz_list).
  set_property(GLOBAL APPEND PROPERTY TANDRY_FUZZ_TARGETS
    "${T_NAME}\t$<TARGET_FILE:${T_NAME}>\t${T_CORPUS}\t${T_DICT}")
endfunction()

# Writes <build>/fuzz-targets.txt: one line per fuzz target, "name<TAB>program<TAB>seed corpus<TAB>dictionary"
# (the dictionary may be empty). Called once, after every folder has added its targets.
function(tandry_write_fuzz_list)
  get_property(entries GLOBAL PROPERTY TANDRY_FUZZ_TARGETS)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz-targets.txt" CONTENT "${content}\n")
endfunction()

# A Google Benchmark executable (not a test: run it by hand or from scripts/bench.sh).
function(tandry_benchmark)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE benchmark::benchmark benchmark::benchmark_main ${T_LIBS})
  tandry_warnings(${T_NAME})
  # One target builds them all, for scripts/bench.sh.
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${T_NAME})
endfunction()

# A GUI-free subsystem library laid out by convention, so that several people can add files without touching
# the build:
#   <dir>/*.cpp            -> static library tandry_<NAME> (headers included as "<NAME>/file.h")
#   <dir>/tests/test_*.cpp -> one Qt Test executable each, linked to the library and TEST_LIBS
#   <dir>/fuzz/*.cpp       -> one libFuzzer target each, seeded from <dir>/fuzz/corpus/<file name>/, with the
#                             dictionary <dir>/fuzz/<file name>.dict when there is one
#   tandry_subsystem(NAME encryption LIBS Qt6::Core ... [TEST_LIBS ...])
function(tandry_subsystem)
  cmake_parse_arguments(S "" "NAME" "LIBS;TEST_LIBS" ${ARGN})
  set(lib tandry_${S_NAME})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${lib} STATIC ${sources} ${headers})
  target_include_directories(${lib} PUBLIC "${PROJECT_SOURCE_DIR}/client")
  target_link_libraries(${lib} PUBLIC ${S_LIBS})
  tandry_warnings(${lib})

  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp")
  file(GLOB test_support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
  # The shared test helpers are compiled (and their headers run through moc) once, not once per test program.
  set(support_objects "")
  if(tests AND test_support)
    set(support_objects ${S_NAME}_test_support)
    tandry_test_objects(${support_objects} SOURCES ${test_support} LIBS ${lib} ${S_TEST_LIBS})
    target_include_directories(${support_objects} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    tandry_qtest(NAME ${S_NAME}_${name} SOURCES ${test} LIBS ${support_objects} ${lib} ${S_TEST_LIBS})
    target_include_directories(${S_NAME}_${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endforeach()

  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp")
  foreach(fuzzer IN LISTS fuzzers)
    get_filename_component(name ${fuzzer} NAME_WE)
    set(dict "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.dict")
    if(NOT EXISTS "${dict}")
      set(dict "")
    endif()
    tandry_fuzz(NAME ${S_NAME}_fuzz_${name} SOURCES ${fuzzer} LIBS ${lib}
      CORPUS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}" DICT "${dict}")
  endforeach()
endfunction()
