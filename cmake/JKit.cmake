# Build rules shared by every deliverable of the kit.

set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
# Programs and libraries find the kit's libraries in ../lib from where they lie, in the build tree as when
# installed. The build tree uses that path as it stands: a build path padded for a later rewrite would hold
# empty entries, which the loader reads as the current folder.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# Floating point stays exact and portable: no contraction, no fast maths, no host tuning.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(JKIT_SANITIZE AND JKIT_TSAN)
  message(FATAL_ERROR "JKIT_SANITIZE and JKIT_TSAN exclude each other: build them in separate trees")
endif()
if(JKIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(JKIT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Either sanitizer brings its own heap: the process allocator routes to it (see utils/sdk).
if(JKIT_SANITIZE OR JKIT_TSAN)
  # The sanitizers' reports need functions and lines, not variables: line tables compile and link faster.
  foreach(lang C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
  set(JKIT_SANITIZER_HEAP ON)
  add_compile_definitions(JKIT_SANITIZE=1)
else()
  set(JKIT_SANITIZER_HEAP OFF)
endif()

function(jkit_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
endfunction()

# jkit_library(<name> SOURCES <files...> [PUBLIC_DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A shared library with hidden symbols; its headers are under include/ beside the CMakeLists.
function(jkit_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  jkit_warnings(${name})
endfunction()

# jkit_tests(<name> SOURCES <files...> DEPS <targets...> [ENVIRONMENT <NAME=value...>]
#            [DISPLAY_TESTS <filter> [DISPLAY_ENVIRONMENT <NAME=value...>]]): one GoogleTest executable,
# registered with CTest under a label of its name, its tests run with the variables given. The tests of the
# GoogleTest filter DISPLAY_TESTS draw into windows of a display server: they run together as one CTest test,
# <name>_display, each in a process of its own (jkit_each_test.cmake), under a virtual server of their own
# (xvfb-run) with the variables of DISPLAY_ENVIRONMENT and
# the leak check off, as the display libraries leave allocations at exit that can no longer be told apart from
# ours once they are unloaded.
function(jkit_tests name)
  cmake_parse_arguments(ARG "" "DISPLAY_TESTS" "SOURCES;DEPS;ENVIRONMENT;DISPLAY_ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing)
  jkit_warnings(${name})
  set(filter "")
  if(ARG_DISPLAY_TESTS)
    set(filter TEST_FILTER "-${ARG_DISPLAY_TESTS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES TIMEOUT 120 LABELS ${name})
  if(ARG_ENVIRONMENT)
    # The test discovery splits a list property at its separators, so the variables are set on the tests
    # found by a script that CTest reads after the one that finds them.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${script} "foreach(test IN LISTS ${name}_TESTS)\n"
                         "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
                         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  if(ARG_DISPLAY_TESTS)
    # One display server for all of them, each test in a process of its own.
    add_test(NAME ${name}_display COMMAND xvfb-run -a -s "-screen 0 1024x768x24" ${CMAKE_COMMAND}
             -DPROGRAM=$<TARGET_FILE:${name}> "-DFILTER=${ARG_DISPLAY_TESTS}"
             -P ${PROJECT_SOURCE_DIR}/cmake/jkit_each_test.cmake)
    set(environment ${ARG_DISPLAY_ENVIRONMENT}
                    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0")
    set_tests_properties(${name}_display PROPERTIES TIMEOUT 120 LABELS ${name} ENVIRONMENT "${environment}")
  endif()
endfunction()

# jkit_test_locations(<tests> <NAME> <path> [<NAME> <path>...]): the paths of programs, libraries, folders
# and data that the tests reach, each as a definition of NAME that names it relative to the test program's
# folder (JkitTesting::besideProgram). Compile lines then hold no absolute path, so a checkout in another
# folder hits the compiler cache; files that use a NAME include jkit_testing/program_location.h.
function(jkit_test_locations tests)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    target_compile_definitions(${tests} PRIVATE
      "${name}=::JkitTesting::besideProgram(\"$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${tests}>>\")")
  endwhile()
endfunction()

# jkit_find_qt_test(): Qt's test library for the tests of this folder, without the folders of the build and
# source trees that it would define in every compile line of its users (the kit's tests find their data
# through jkit_test_locations).
macro(jkit_find_qt_test)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endmacro()

# jkit_qt_precompiled(<target>): the Qt headers that most of the editor's sources include, parsed once for the
# target; for a test executable GoogleTest's too.
set(JKIT_QT_COMMON_HEADERS <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QFile> <QtCore/QFileInfo> <QtGui/QAction> <QtGui/QPainter> <QtGui/QPixmap> <QtWidgets/QApplication>
    <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
    <QtWidgets/QMenu> <QtWidgets/QPushButton> <QtWidgets/QToolBar> <QtWidgets/QWidget>)
function(jkit_qt_precompiled target)
  get_target_property(type ${target} TYPE)
  set(headers ${JKIT_QT_COMMON_HEADERS})
  if(type STREQUAL "EXECUTABLE")
    list(APPEND headers <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# jkit_program(<name> SOURCES <files...> DEPS <targets...>)
function(jkit_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  jkit_warnings(${name})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# jkit_test_base(<tests> <definition>): the base database of an exporter's tests, made once for the build by
# `jds newfile` (with a configuration of its own); its path reaches the tests as the definition.
function(jkit_test_base tests definition)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/test_base.j)
  add_custom_command(OUTPUT ${base}
                     COMMAND ${CMAKE_COMMAND} -E rm -f ${base}
                     COMMAND ${CMAKE_COMMAND} -E env JIF_CONFIG_FILE=${CMAKE_CURRENT_BINARY_DIR}/test_base.config
                             sh -c "'$<TARGET_FILE:jds>' newfile '${base}' < /dev/null"
                     DEPENDS jds VERBATIM)
  add_custom_target(${tests}_base DEPENDS ${base})
  jkit_test_locations(${tests} ${definition} ${base})
  add_dependencies(${tests} ${tests}_base)
endfunction()
