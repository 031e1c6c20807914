# orvane_test(NAME SOURCES... LIBS ... [LABELS ...] [TIMEOUT seconds]): one GoogleTest executable registered with CTest.
function(orvane_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # Shared helpers are included as "Support/<name>".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  target_compile_definitions(${name} PRIVATE ORVANE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  # Parameterised cases are named by their name generators, not by their printed values.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  # gtest_discover_tests flattens a list of labels into separate properties, so the labels are set
  # by a file that CTest reads after the discovered tests.
  set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  # A test that runs longer than the suite's default limit names its own.
  set(timeout "")
  if(T_TIMEOUT)
    set(timeout " TIMEOUT ${T_TIMEOUT}")
  endif()
  file(WRITE "${label_file}"
    "foreach(test IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\"${timeout})\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")
  if("concurrent" IN_LIST labels)
    orvane_register_concurrent(${name})
  endif()
endfunction()

# orvane_benchmark(NAME SOURCES... LIBS ...): one Google Benchmark executable (not run by CTest).
function(orvane_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# Tests labelled "concurrent" are also built by the concurrent-tests target, which the ThreadSanitizer run builds.
function(orvane_register_concurrent name)
  set_property(GLOBAL APPEND PROPERTY ORVANE_CONCURRENT_TESTS ${name})
endfunction()
