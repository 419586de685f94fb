# vesk_add_test(NAME SOURCES ... LIBS ... LABELS label)
# One GoogleTest executable; every test case becomes a CTest test carrying the label
# (unit, sqlite, pg, mysql, threads for what also runs under ThreadSanitizer, ui, desktop).
find_package(GTest REQUIRED)
include(GoogleTest)

function(vesk_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Discovered tests take their properties as a flat list, so a second label would be read as a
  # property name: one label per test program.
  list(LENGTH ARG_LABELS label_count)
  if(NOT label_count EQUAL 1)
    message(FATAL_ERROR "vesk_add_test(${name}): give exactly one label")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABELS} TIMEOUT 300)
endfunction()
