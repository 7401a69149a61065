# One folder is one target, made of the folder's own files.

function(quorvane_folders)
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# The sources of the current folder and of the named subfolders, apart from a program's main.cpp.
function(quorvane_sources result)
  set(patterns *.cpp *.h)
  foreach(folder IN LISTS ARGN)
    list(APPEND patterns ${folder}/*.cpp ${folder}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# quorvane_library(NAME [FOLDERS sub...] [PUBLIC dependency...] [PRIVATE dependency...])
function(quorvane_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;PUBLIC;PRIVATE")
  quorvane_sources(sources ${arg_FOLDERS})
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# quorvane_tests(NAME LABEL label [QT | DESKTOP] [FOLDERS sub...] [LINK library...] [RUNS program...]
#                [WEIGHT cores])
# A GoogleTest program whose cases CTest runs side by side. RUNS names the programs that the cases
# start, and WEIGHT is how many cores one case keeps busy. QT gives the cases a running
# QGuiApplication (offscreen unless QT_QPA_PLATFORM says otherwise) and fails the case that causes a
# QML warning. DESKTOP is for a program that talks to an X server from several threads: its main
# makes the X library ready for that first.
function(quorvane_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT;DESKTOP" "LABEL;WEIGHT" "FOLDERS;LINK;RUNS")
  quorvane_sources(sources ${arg_FOLDERS})
  add_executable(${name} ${sources})
  if(arg_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    set(test_main test_support_qt)
  elseif(arg_DESKTOP)
    set(test_main test_desktop_main)
  else()
    set(test_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LINK} test_support GTest::gmock ${test_main})
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
  if(NOT arg_WEIGHT)
    set(arg_WEIGHT 1)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${arg_LABEL} TIMEOUT 180 PROCESSORS ${arg_WEIGHT}
                       ENVIRONMENT "${QUORVANE_TEST_ENVIRONMENT}")
endfunction()

# What every test sees: under the sanitizers, the leaks and races of libraries that we cannot mend are
# forgiven, in the programs that a test starts too. One setting for each build: gtest_discover_tests
# passes its properties on as one flat list, where a second setting would be read as a property of
# its own and lost.
set(QUORVANE_TEST_ENVIRONMENT "")
if(QUORVANE_SANITIZERS MATCHES "thread")
  set(QUORVANE_TEST_ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan_suppressions.txt")
elseif(QUORVANE_SANITIZERS MATCHES "address")
  set(QUORVANE_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.txt")
endif()

# quorvane_benchmark(NAME SOURCES file... [LINK library...] [RUNS program...])
# A program that scripts/bench runs. It prints its figures through bench/figures.h.
function(quorvane_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;RUNS")
  add_executable(${name} ${arg_SOURCES})
  add_dependencies(benchmarks ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-bin)
endfunction()

# quorvane_fuzzer(NAME LABEL label [LINK library...])
# A libFuzzer program built from NAME.cpp, which CTest runs briefly from a fixed seed.
function(quorvane_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "LINK")
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LINK} -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz-bin)
  add_test(NAME ${name} COMMAND ${name} -seed=1 -max_total_time=8 -malloc_limit_mb=64 -rss_limit_mb=1024)
  set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL})
endfunction()

# quorvane_qml_module(NAME URI uri [PUBLIC dependency...] [PRIVATE dependency...])
# A static library made of the folder's C++ files and a QML module of its .qml files, which import
# their own module by name. The App library links every such module and imports its plug-in.
function(quorvane_qml_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "URI" "PUBLIC;PRIVATE;RESOURCES")
  quorvane_sources(sources)
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.qml)
  string(REPLACE "." "/" module_path ${arg_URI})
  add_library(${name} STATIC)
  qt_add_qml_module(${name} URI ${arg_URI} VERSION 1.0 RESOURCE_PREFIX /qt/qml
                    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${module_path}
                    QML_FILES ${qml_files} SOURCES ${sources} RESOURCES ${arg_RESOURCES} DEPENDENCIES QtQuick)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  string(REPLACE "." "_" plugin_class ${arg_URI})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_QML_MODULES ${name})
  set_property(GLOBAL APPEND PROPERTY QUORVANE_QML_PLUGIN_CLASSES ${plugin_class}Plugin)
endfunction()

# quorvane_app_library(NAME [FOLDERS sub...] [PUBLIC dependency...] [PRIVATE dependency...])
# Like quorvane_library, for code that uses Qt's meta-object compiler.
function(quorvane_app_library name)
  quorvane_library(${ARGV})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# quorvane_icons(TARGET RESOURCE icon...)
# Copies the named glyphs of the outline icon set into TARGET's resources, under the prefix where the
# design system's icon item looks them up by name.
set(QUORVANE_ICON_DIR /usr/share/bootstrap-icons/svg CACHE PATH "Where the outline icon set's SVG files are")
function(quorvane_icons target resource)
  set(files)
  foreach(icon IN LISTS ARGN)
    configure_file(${QUORVANE_ICON_DIR}/${icon}.svg ${CMAKE_CURRENT_BINARY_DIR}/icons/${icon}.svg COPYONLY)
    list(APPEND files ${CMAKE_CURRENT_BINARY_DIR}/icons/${icon}.svg)
  endforeach()
  qt_add_resources(${target} ${resource} PREFIX /qt/qml/Quorvane/Design BASE ${CMAKE_CURRENT_BINARY_DIR}
                   FILES ${files})
endfunction()
