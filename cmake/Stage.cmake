# wall_stage(<target> <folder>): put the program into the staged tree at <folder>
# (relative to the stage root; "." for the root itself).
file(COPY ${CMAKE_SOURCE_DIR}/stage-template/ DESTINATION ${WALL_STAGE_DIR})

function(wall_stage target folder)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${WALL_STAGE_DIR}/${folder})
endfunction()

# wall_test(<name> sources... LIBS libs...): one GoogleTest binary per area.
function(wall_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(WALL_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testsupport/lsan_suppressions.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE WALL_STAGE_DIR="${WALL_STAGE_DIR}")
  # NO_PRETTY_VALUES: keep the case names; a row struct would be printed as its bytes.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()
