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

# Test programs. One executable holds the Qt Test classes of a folder (a subsystem's tests, with its integration
# tests), so that each compiles its sources once and links once; CTest keeps one test per source, which runs that
# source's class alone in a process of its own: "<program> <source name> [Qt Test options]" (the program without
# arguments lists its sources). testing/runner/test_program.h, included first into every source, turns the
# QTEST_MAIN macros into that registration, so a test source is written as for a program of its own.
set(TANDRY_TEST_RUNNER_DIR "${CMAKE_CURRENT_LIST_DIR}/../testing/runner")
cmake_path(NORMAL_PATH TANDRY_TEST_RUNNER_DIR)

# Test code is compiled with line tables only for its debug information (every frame of a stack trace keeps its
# function, file and line): a fraction of the size and time of full information. The program and its libraries
# keep the build type's flags.
function(tandry_test_debug_info target)
  if(NOT CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-gline-tables-only>)
  else()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g1>)
  endif()
endfunction()

# The program that holds Qt Test classes, made on first use: tandry_test_program(<program>).
function(tandry_test_program program)
  if(TARGET ${program})
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core Test)
  if(NOT TARGET tandry_test_program_main)
    add_library(tandry_test_program_main STATIC "${TANDRY_TEST_RUNNER_DIR}/test_program.cpp")
    set_target_properties(tandry_test_program_main PROPERTIES AUTOMOC OFF)
    tandry_warnings(tandry_test_program_main)
    tandry_test_debug_info(tandry_test_program_main)
  endif()
  add_executable(${program})
  target_link_libraries(${program} PRIVATE tandry_test_program_main Qt6::Core Qt6::Test)
  target_compile_definitions(${program} PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tandry_relative_test_builddir(${program})
  tandry_warnings(${program})
  tandry_test_debug_info(${program})
  tandry_test_precompiled_headers(${program})
  target_compile_options(${program} PRIVATE "SHELL:-include ${TANDRY_TEST_RUNNER_DIR}/test_program.h")
endfunction()

# Most of a test source's compile time goes into parsing the Qt headers it includes (QtTest, QtCore, QCoro):
# with gcc, every Qt Test program reuses one precompiled set of them. It holds only headers that read no
# QT_<module>_LIB macro, so that the programs' different Qt modules leave it valid for all of them; the
# registration header comes after it. ccache caches these compiles (see the launcher's sloppiness in the top
# CMakeLists.txt), but the precompiled header differs from one clone to the next, so another clone misses them:
# off by default, for builds that share a cache; scripts/test.sh turns it on for a cold build, where it pays.
# Clang refuses a precompiled header built with other macro definitions, so the asan preset parses the headers in
# each source.
option(TANDRY_TEST_PCH "Precompile the Qt headers of the test programs (gcc)" OFF)
function(tandry_test_precompiled_headers target)
  if(NOT TANDRY_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  find_package(QCoro6 REQUIRED COMPONENTS Core)
  if(NOT TARGET tandry_test_pch)
    add_library(tandry_test_pch OBJECT "${TANDRY_TEST_RUNNER_DIR}/test_pch.cpp")
    set_target_properties(tandry_test_pch PROPERTIES AUTOMOC OFF)
    target_link_libraries(tandry_test_pch PRIVATE Qt6::Core Qt6::Test QCoro6::Core)
    target_compile_definitions(tandry_test_pch PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    tandry_relative_test_builddir(tandry_test_pch)
    tandry_test_source_dir_macro(tandry_test_pch)
    tandry_warnings(tandry_test_pch)
    tandry_test_debug_info(tandry_test_pch)
    if(CCACHE_PROGRAM)
      target_compile_options(tandry_test_pch PRIVATE -fpch-preprocess)
    endif()
    target_precompile_headers(tandry_test_pch PRIVATE
      <QtTest/qtestcase.h> <QtTest/qtestdata.h> <QtTest/qbenchmark.h> <QtTest/qsignalspy.h>
      <QtCore/qabstractitemmodel.h> <QtCore/qcborvalue.h> <QtCore/qcborarray.h> <QtCore/qcbormap.h>
      <QtCore/qcoreapplication.h> <QtCore/qdatetime.h> <QtCore/qdir.h> <QtCore/qfile.h> <QtCore/qfileinfo.h>
      <QtCore/qjsonarray.h> <QtCore/qjsondocument.h> <QtCore/qjsonobject.h> <QtCore/qprocess.h>
      <QtCore/qregularexpression.h> <QtCore/qtemporarydir.h> <QtCore/qtimer.h> <QtCore/qurl.h>
      <QtCore/quuid.h> <QtCore/qvariant.h> <QCoro/QCoroTask>)
  endif()
  # Included by hand rather than with REUSE_FROM, which would include it after the registration header, where gcc
  # can no longer use it.
  get_target_property(pch_dir tandry_test_pch BINARY_DIR)
  target_compile_options(${target} PRIVATE -Winvalid-pch
    "SHELL:-include ${pch_dir}/CMakeFiles/tandry_test_pch.dir/cmake_pch.hxx")
  # gcc's preprocessed output then names the precompiled header, which ccache's preprocessor mode needs.
  if(CCACHE_PROGRAM)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
  # Its headers, where gcc cannot use it.
  target_link_libraries(${target} PRIVATE QCoro6::Core)
  add_dependencies(${target} tandry_test_pch)
  tandry_test_source_dir_macro(${target})
endfunction()

# Qt Test defines QT_TESTCASE_SOURCEDIR as each target's source folder, which the precompiled qtestcase.h reads,
# while gcc uses a precompiled header only where each macro has the definition it was built with: it is left
# undefined. QFINDTESTDATA still looks beside the test's source file and in its build folder.
function(tandry_test_source_dir_macro target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
endfunction()

# A Qt Test source registered with CTest as NAME, in the program PROGRAM (its own, named NAME, by default).
# The first of SOURCES holds the test class; INCLUDES and DEFINITIONS apply to SOURCES only; ARGS are Qt Test
# options for the run (a test function or data row, for one test's part of the class).
#   tandry_qtest(NAME name SOURCES a.cpp ... LIBS lib ... [PROGRAM program] [INCLUDES dir ...]
#                [DEFINITIONS NAME="value" ...] [ENV VAR=value ...] [ARGS option ...])
function(tandry_qtest)
  cmake_parse_arguments(T "" "NAME;PROGRAM" "SOURCES;LIBS;ENV;INCLUDES;DEFINITIONS;ARGS" ${ARGN})
  if(NOT T_PROGRAM)
    set(T_PROGRAM ${T_NAME})
  endif()
  tandry_test_program(${T_PROGRAM})
  list(TRANSFORM T_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  list(GET T_SOURCES 0 main_source)
  get_filename_component(source_name "${main_source}" NAME_WE)
  # Sources are told apart by file name, in the program and by moc.
  get_property(taken TARGET ${T_PROGRAM} PROPERTY TANDRY_TEST_SOURCE_NAMES)
  if(source_name IN_LIST taken)
    message(FATAL_ERROR "${T_NAME}: the test program ${T_PROGRAM} already has a source named ${source_name}")
  endif()
  set_property(TARGET ${T_PROGRAM} APPEND PROPERTY TANDRY_TEST_SOURCE_NAMES ${source_name})
  set_property(GLOBAL PROPERTY TANDRY_TEST_PROGRAM_${T_NAME} ${T_PROGRAM})
  set_property(GLOBAL PROPERTY TANDRY_TEST_SOURCES_${T_NAME} ${T_SOURCES})

  target_sources(${T_PROGRAM} PRIVATE ${T_SOURCES})
  target_link_libraries(${T_PROGRAM} PRIVATE ${T_LIBS})
  tandry_test_sources(${T_NAME} INCLUDES ${T_INCLUDES} DEFINITIONS ${T_DEFINITIONS})
  add_test(NAME ${T_NAME} COMMAND ${T_PROGRAM} ${source_name} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
endfunction()

# The program that holds the test NAME: tandry_test_program_of(<test name> <variable>).
function(tandry_test_program_of name variable)
  get_property(program GLOBAL PROPERTY TANDRY_TEST_PROGRAM_${name})
  if(NOT program)
    message(FATAL_ERROR "no test program holds the test ${name}")
  endif()
  set(${variable} ${program} PARENT_SCOPE)
endfunction()

# Include folders and compile definitions for the sources of one test only, and sources its program needs:
#   tandry_test_sources(<test name> [INCLUDES dir ...] [DEFINITIONS NAME="value" ...] [SOURCES extra.cpp ...])
function(tandry_test_sources name)
  cmake_parse_arguments(T "" "" "INCLUDES;DEFINITIONS;SOURCES" ${ARGN})
  tandry_test_program_of(${name} program)
  get_property(sources GLOBAL PROPERTY TANDRY_TEST_SOURCES_${name})
  if(T_INCLUDES)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${program} APPEND PROPERTY INCLUDE_DIRECTORIES ${T_INCLUDES})
  endif()
  if(T_DEFINITIONS)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${program} APPEND PROPERTY COMPILE_DEFINITIONS ${T_DEFINITIONS})
  endif()
  if(T_SOURCES)
    target_sources(${program} PRIVATE ${T_SOURCES})
  endif()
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
  tandry_test_debug_info(${name})
endfunction()

# A GoogleTest source (for code without Qt) registered with CTest as NAME, in the program PROGRAM (its own by
# default): "<program> <source name> [GoogleTest options]" runs the tests that source defines.
#   tandry_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [PROGRAM program] [ENV VAR=value ...])
function(tandry_gtest)
  cmake_parse_arguments(T "" "NAME;PROGRAM" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  if(NOT T_PROGRAM)
    set(T_PROGRAM ${T_NAME})
  endif()
  if(NOT TARGET ${T_PROGRAM})
    add_executable(${T_PROGRAM} "${TANDRY_TEST_RUNNER_DIR}/gtest_program.cpp")
    target_link_libraries(${T_PROGRAM} PRIVATE GTest::gtest GTest::gmock)
    target_compile_definitions(${T_PROGRAM} PRIVATE TANDRY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    tandry_warnings(${T_PROGRAM})
    tandry_test_debug_info(${T_PROGRAM})
  endif()
  list(GET T_SOURCES 0 main_source)
  get_filename_component(source_name "${main_source}" NAME_WE)
  target_sources(${T_PROGRAM} PRIVATE ${T_SOURCES})
  target_link_libraries(${T_PROGRAM} PRIVATE ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_PROGRAM} ${source_name})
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
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/testing/runner")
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

# Benchmarks are measured in the bench preset (Release, scripts/bench.sh); the other builds compile and link them
# only so that they keep building, so there they carry no debug information.
function(tandry_benchmark_light target)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g0>)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# A Google Benchmark executable (not a test: run it by hand or from scripts/bench.sh).
function(tandry_benchmark)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE benchmark::benchmark benchmark::benchmark_main ${T_LIBS})
  tandry_warnings(${T_NAME})
  tandry_benchmark_light(${T_NAME})
  # One target builds them all, for scripts/bench.sh.
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${T_NAME})
endfunction()

# A GUI-free subsystem library laid out by convention, so that several people can add files without touching
# the build:
#   <dir>/*.cpp            -> static library tandry_<NAME> (headers included as "<NAME>/file.h")
#   <dir>/tests/test_*.cpp -> the Qt Test program <NAME>_tests, linked to the library and TEST_LIBS; one CTest
#                             test <NAME>_test_<file> each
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
    tandry_qtest(NAME ${S_NAME}_${name} PROGRAM ${S_NAME}_tests SOURCES ${test}
      LIBS ${support_objects} ${lib} ${S_TEST_LIBS})
  endforeach()
  if(tests)
    target_include_directories(${S_NAME}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()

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
