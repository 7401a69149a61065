# One folder is one target, made of the folder's own files.

function(quorvane_folders)
  foreach(folder IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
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

# quorvane_library(NAME [QT] [FOLDERS sub...] [PUBLIC dependency...] [PRIVATE dependency...])
# QT runs moc over the sources.
function(quorvane_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "" "FOLDERS;PUBLIC;PRIVATE")
  quorvane_sources(sources ${arg_FOLDERS})
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  set_target_properties(${name} PROPERTIES AUTOMOC ${arg_QT})
endfunction()

# quorvane_tests(NAME LABEL label [QT] [FOLDERS sub...] [LINK library...] [RUNS program...] [WEIGHT cores])
# A GoogleTest program whose cases CTest runs side by side. RUNS names the programs that the cases
# start, and WEIGHT is how many cores one case keeps busy. With QT, LINK must supply a main().
function(quorvane_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "LABEL;WEIGHT" "FOLDERS;LINK;RUNS")
  quorvane_sources(sources ${arg_FOLDERS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LINK} test_support GTest::gmock)
  if(NOT arg_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
  if(NOT arg_WEIGHT)
    set(arg_WEIGHT 1)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ${arg_QT}
                                           RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${arg_LABEL} TIMEOUT 180 PROCESSORS ${arg_WEIGHT})
endfunction()

# quorvane_benchmark(NAME SOURCES file... [LINK library...] [RUNS program...])
# A program that scripts/bench runs. It prints its figures through bench/figures.h.
function(quorvane_benchmark name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;RUNS")
  add_executable(${name} ${arg_SOURCES})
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
