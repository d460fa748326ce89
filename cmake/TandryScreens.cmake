# The pieces every screen module repeats: its QML module, its icons, and its Qt Quick tests and screenshot
# programs (client/ui/qml/testing/ holds the C++ they share).

# A screen module beside a subsystem's library: static library tandry_<NAME>_qml with URI Tandry.<Name>, under
# "/qt/qml", from the folder's *.cpp, *.h and *.qml (or the SOURCES given).
#   tandry_screen_module(NAME files URI Tandry.Files LIBS tandry_files ... [SOURCES a.cpp ...] [IMPORTS uri ...]
#                        [BYTECODE_ONLY])
# BYTECODE_ONLY compiles the QML files ahead of time to byte code only, with no C++ for their bindings (Qt 6.4's
# compiler mishandles some bindings to a module's C++ types); see tandry_qml_bytecode_only.
function(tandry_screen_module)
  cmake_parse_arguments(M "BYTECODE_ONLY" "NAME;URI" "LIBS;SOURCES;IMPORTS" ${ARGN})
  set(target tandry_${M_NAME}_qml)
  string(REPLACE "." "/" uri_path "${M_URI}")
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()
  file(GLOB qml_files RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.qml")
  set(imports "")
  if(M_IMPORTS)
    set(imports IMPORTS ${M_IMPORTS})
  endif()
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${uri_path}"
    SOURCES ${M_SOURCES}
    QML_FILES ${qml_files}
    ${imports}
  )
  if(M_BYTECODE_ONLY)
    tandry_qml_bytecode_only(${target})
  endif()
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${M_LIBS} Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2)
  tandry_warnings(${target})
endfunction()

# A QML module whose files are compiled to byte code at build time but whose bindings get no generated C++:
# Qt 6.4's C++ generation mishandles some bindings to a module's own C++ types (a ListView's model bound to a
# model's id came out undefined), while its byte code is what the engine would compile from the source at run
# time, without that compiling on every start that finds no disk cache.
function(tandry_qml_bytecode_only target)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
endfunction()

# Icons of the UI kit's npm packages, copied into the build tree and compiled into <target> as the resource
# <NAME>, beside the kit's own under "/Tandry/Ui" so that the tinted-icon provider finds them:
# "icons/ionicons/<name>.svg" and "icons/octicons/<name>.svg", or "icons/<FOLDER>/<set>-<name>.svg" with
# FOLDER. OCTICON_SIZE picks the octicons' "<name>-<size>.svg" drawings under their plain names.
#   tandry_ui_icons(<target> NAME <resource> [FOLDER f] [OCTICON_SIZE n] [IONICONS name ...] [OCTICONS name ...])
function(tandry_ui_icons target)
  cmake_parse_arguments(I "" "NAME;FOLDER;OCTICON_SIZE" "IONICONS;OCTICONS" ${ARGN})
  set(packages "${PROJECT_SOURCE_DIR}/client/ui/node_modules")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${I_NAME}")
  set(files "")
  foreach(set ionicons octicons)
    if(set STREQUAL "ionicons")
      set(names ${I_IONICONS})
      set(from "${packages}/ionicons/dist/svg")
    else()
      set(names ${I_OCTICONS})
      set(from "${packages}/@primer/octicons/build/svg")
    endif()
    foreach(name IN LISTS names)
      set(source "${name}")
      if(set STREQUAL "octicons" AND I_OCTICON_SIZE)
        set(source "${name}-${I_OCTICON_SIZE}")
      endif()
      if(I_FOLDER)
        set(alias "icons/${I_FOLDER}/${set}-${name}.svg")
      else()
        set(alias "icons/${set}/${name}.svg")
      endif()
      configure_file("${from}/${source}.svg" "${dir}/${alias}" COPYONLY)
      list(APPEND files "${dir}/${alias}")
    endforeach()
  endforeach()
  qt_add_resources(${target} "${I_NAME}" PREFIX "/Tandry/Ui" BASE "${dir}" FILES ${files})
endfunction()

# A group of a screen module's tests, in one program <NAME>_screen_tests (testing/runner/screen_program.cpp): with
# QUICK, the Qt Quick tests (every tst_*.qml of DIR, its setup in QUICK), CTest's <NAME>_quicktests, and with
# SCREENSHOTS the pictures of DIR's Scenes.qml as PNG files under the build tree (screenshots/), CTest's
# <NAME>_screenshots; the fixture's sources in FIXTURE serve both. Both run offscreen with the Basic style and a
# time limit (TIMEOUT and SCREENSHOTS_TIMEOUT, two minutes unless given); with STANDIN they sign in to the stand-in
# server (and are disabled where it cannot run). QUICK and SCREENSHOTS each define main as for a program of their
# own; it is renamed for the program's main to call. A second call with the same NAME adds to the same program.
#   tandry_screen_tests(NAME files DIR <folder> [QUICK main.cpp] [SCREENSHOTS screenshots.cpp]
#                       FIXTURE f.cpp ... LIBS ... [STANDIN] [DEFINITIONS NAME="value" ...]
#                       [TIMEOUT seconds] [SCREENSHOTS_TIMEOUT seconds])
function(tandry_screen_tests)
  cmake_parse_arguments(T "STANDIN" "NAME;DIR;QUICK;SCREENSHOTS;TIMEOUT;SCREENSHOTS_TIMEOUT"
    "FIXTURE;LIBS;DEFINITIONS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_SCREENSHOTS_TIMEOUT)
    set(T_SCREENSHOTS_TIMEOUT 120)
  endif()
  set(libs ${T_LIBS} tandry_screen_testing Qt6::Test Qt6::QuickTest)
  if(T_STANDIN)
    list(APPEND libs tandry_screen_standin sync_integration_harness sync_test_support tandry_standin_client)
  endif()

  set(program ${T_NAME}_screen_tests)
  if(NOT TARGET tandry_screen_program_main)
    add_library(tandry_screen_program_main STATIC "${TANDRY_TEST_RUNNER_DIR}/screen_program.cpp")
    set_target_properties(tandry_screen_program_main PROPERTIES AUTOMOC OFF)
    tandry_warnings(tandry_screen_program_main)
  endif()
  if(NOT TARGET ${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE tandry_screen_program_main)
    target_include_directories(${program} PRIVATE "${T_DIR}")
    tandry_warnings(${program})
    tandry_test_debug_info(${program})
  endif()
  list(TRANSFORM T_FIXTURE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  target_sources(${program} PRIVATE ${T_FIXTURE})
  target_link_libraries(${program} PRIVATE ${libs})
  target_compile_definitions(${program} PRIVATE ${T_DEFINITIONS})

  set(tests "")
  set(timeouts "")
  if(T_QUICK)
    get_filename_component(quick_source "${T_QUICK}" ABSOLUTE)
    target_sources(${program} PRIVATE "${quick_source}")
    set_property(SOURCE "${quick_source}" TARGET_DIRECTORY ${program} APPEND PROPERTY COMPILE_DEFINITIONS
      main=tandryScreenQuickTestsMain QUICK_TEST_SOURCE_DIR="${T_DIR}")
    add_test(NAME ${T_NAME}_quicktests COMMAND ${program} quicktests)
    list(APPEND tests ${T_NAME}_quicktests)
    list(APPEND timeouts ${T_TIMEOUT})
  endif()

  if(T_SCREENSHOTS)
    get_filename_component(shots_source "${T_SCREENSHOTS}" ABSOLUTE)
    target_sources(${program} PRIVATE "${shots_source}")
    set_property(SOURCE "${shots_source}" TARGET_DIRECTORY ${program} APPEND PROPERTY COMPILE_DEFINITIONS
      main=tandryScreenScreenshotsMain SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots"
      SCENES_DIR="${T_DIR}")
    add_test(NAME ${T_NAME}_screenshots COMMAND ${program} screenshots)
    list(APPEND tests ${T_NAME}_screenshots)
    list(APPEND timeouts ${T_SCREENSHOTS_TIMEOUT})
  endif()

  foreach(test timeout IN ZIP_LISTS tests timeouts)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_CONTROLS_STYLE=Basic")
    if(NOT T_STANDIN)
    elseif(COMMAND tandry_use_standin)
      tandry_use_standin(${test})
    else()
      set_tests_properties(${test} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
