# One static library per layer folder. Sources are picked up from the folder, so a
# new file needs no edit here. Include paths reach users only through target links.
#
# zel_layer(<target> [QT] [LINKS <targets...>])
function(zel_layer target)
  cmake_parse_arguments(ARG "QT" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    if(ARG_QT)
      target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# zel_tests(<name> [QT] [SHARDS <n>] [LINKS <targets...>]): one test program from the
# *.cpp of the current folder, registered with CTest. QT tests run on the offscreen
# platform. A long program is given SHARDS: CTest then runs it as <n> tests named
# <name>/<i>of<n>, each running its share of the program's tests (GoogleTest's sharding:
# every test in exactly one share, the shares run side by side), so that no one of them
# comes near CTest's time limit on a loaded machine. A QT program's tests may start the
# program again (see tests/qt_main); a test of another program that would must clear
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX for it.
function(zel_tests name)
  cmake_parse_arguments(ARG "QT" "SHARDS" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_support GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set(tests ${name})
  else()
    set(tests)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      set(test ${name}/${shard}of${ARG_SHARDS})
      add_test(NAME ${test} COMMAND ${name})
      set_tests_properties(${test} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${test})
    endforeach()
  endif()
  set_property(TARGET ${name} PROPERTY ZEL_TESTS ${tests})
  if(NOT ARG_QT)
    # Decided once the folder is read, after any add_dependencies on programs.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zel_mark_sanitized [[${name}]])")
  endif()
endfunction()

# zel_serial_tests(<name> <filter> [SHARDS <n>]): the tests of program <name> that the
# GoogleTest filter <filter> picks (tests that change a setting of the whole machine for
# their runs, such as fs.protected_regular) registered as the CTest test <name>/serial,
# which CTest runs alone (RUN_SERIAL); the program's other CTest tests leave them out.
# With SHARDS, as <n> such tests <name>/serial/<i>of<n>, each running its share of them
# one after the other, so that none nears CTest's time limit.
function(zel_serial_tests name filter)
  cmake_parse_arguments(ARG "" "SHARDS" "" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  get_target_property(tests ${name} ZEL_TESTS)
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS_EQUAL 1)
    add_test(NAME ${name}/serial COMMAND ${name} --gtest_filter=${filter})
    set_tests_properties(${name}/serial PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_property(TARGET ${name} APPEND PROPERTY ZEL_TESTS ${name}/serial)
    return()
  endif()
  foreach(shard RANGE 1 ${ARG_SHARDS})
    math(EXPR index "${shard} - 1")
    set(test ${name}/serial/${shard}of${ARG_SHARDS})
    add_test(NAME ${test} COMMAND ${name} --gtest_filter=${filter})
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    set_property(TARGET ${name} APPEND PROPERTY ZEL_TESTS ${test})
  endforeach()
endfunction()

# The sanitizer pass (scripts/sanitize.sh) builds and runs the Qt-free test programs that
# start no built program: those registered without QT and given no dependency on a
# program. They get the CTest label "sanitized" and belong to the target sanitized_tests.
if(NOT TARGET sanitized_tests)
  add_custom_target(sanitized_tests)
endif()
function(zel_mark_sanitized name)
  get_target_property(programs ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(NOT programs)
    get_target_property(tests ${name} ZEL_TESTS)
    set_tests_properties(${tests} PROPERTIES LABELS sanitized)
    add_dependencies(sanitized_tests ${name})
  endif()
endfunction()
