# korvask_layer(<library> [<library it may use>...]): one line of the layer table
# (cmake/layers.cmake). Keeps the order in KORVASK_LAYERS and the uses in KORVASK_USES_<library>.
macro(korvask_layer name)
  list(APPEND KORVASK_LAYERS ${name})
  set(KORVASK_USES_${name} ${ARGN})
endmacro()

# korvask_library(<folder> [EXTERNAL <targets>...])
# Makes the static library korvask_<folder> from every .cpp in the folder, linked to the
# libraries the layer table lets it use and to the given outside libraries.
# Headers live beside the sources and are included as "<folder>/<file>.h".
function(korvask_library folder)
  cmake_parse_arguments(ARG "" "" "EXTERNAL" ${ARGN})
  if(NOT folder IN_LIST KORVASK_LAYERS)
    message(FATAL_ERROR "korvask_library(${folder}): not in cmake/layers.cmake")
  endif()
  set(deps ${ARG_EXTERNAL})
  foreach(used IN LISTS KORVASK_USES_${folder})
    list(APPEND deps korvask::${used})
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target korvask_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${deps})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
  add_library(korvask::${folder} ALIAS ${target})
endfunction()

# korvask_test(<name> [DEPS <targets>...] [LABELS <labels>...] [APART <suite>... APART_LABEL <label>]
#              [TIMEOUT <seconds>])
# One GoogleTest executable test_<name> from every .cpp under tests/<name>. Each APART suite
# is left out of the discovered tests and registered as one test of its own with the label
# APART_LABEL, so it can be run alone (ctest -L <label>). Each test may take TIMEOUT seconds
# (default 600).
function(korvask_test name)
  cmake_parse_arguments(ARG "" "APART_LABEL;TIMEOUT" "DEPS;LABELS;APART" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} korvask_test_support GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set(filter "")
  if(ARG_APART)
    list(TRANSFORM ARG_APART APPEND ".*" OUTPUT_VARIABLE apart_patterns)
    list(JOIN apart_patterns ":" apart_filter)
    set(filter TEST_FILTER "-${apart_filter}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    ${filter}
    PROPERTIES LABELS "${name};${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  foreach(suite IN LISTS ARG_APART)
    add_test(NAME ${suite} COMMAND ${target} --gtest_filter=${suite}.*
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${suite} PROPERTIES LABELS "${name};${ARG_APART_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()

# korvask_bench(<name> [DEPS <targets>...]): bench_<name> from bench/<name>/*.cpp
function(korvask_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${name} ${sources})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
