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

# wall_player(<program> LIB <library> STAGE <folder> LINKS <libs...> [TEST_DEFINE <NAME>]):
# a program whose logic is a static library its tests link. Every .cpp of the
# folder but main.cpp goes into <library>; main.cpp makes <program>, staged at
# <folder>. With tests, <program>_tests from tests/*_test.cpp, built after the
# program and, with TEST_DEFINE, told its path as <NAME>.
function(wall_player program)
  cmake_parse_arguments(P "" "LIB;STAGE;TEST_DEFINE" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${P_LIB} STATIC ${sources})
  target_link_libraries(${P_LIB} PUBLIC ${P_LINKS})
  add_executable(${program} main.cpp)
  target_link_libraries(${program} PRIVATE ${P_LIB})
  wall_stage(${program} ${P_STAGE})
  if(WALL_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    wall_test(${program}_tests SOURCES ${test_sources} LIBS ${P_LIB})
    add_dependencies(${program}_tests ${program})
    if(P_TEST_DEFINE)
      target_compile_definitions(${program}_tests PRIVATE ${P_TEST_DEFINE}="$<TARGET_FILE:${program}>")
    endif()
  endif()
endfunction()
