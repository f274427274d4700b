# jp_layer(NAME SOURCES... [DEPS targets...] [PRIVATE_DEPS targets...])
# One static library per layer, named jp_<NAME>; headers are included as "platform/<layer>/x.h" or "<layer>/x.h".
function(jp_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT L_SOURCES)
    # A layer whose first sources are still being written builds as an empty library.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/jp_${name}_empty.cpp")
    file(WRITE "${stub}" "// no sources yet\n")
    set(L_SOURCES "${stub}")
  endif()
  add_library(jp_${name} STATIC ${L_SOURCES})
  target_include_directories(jp_${name} PUBLIC "${JP_SOURCE_ROOT}/src")
  target_link_libraries(jp_${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()

# jp_test(NAME SOURCES... DEPS targets...): one gtest executable, each test registered with ctest.
function(jp_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE JP_SOURCE_ROOT="${JP_SOURCE_ROOT}")
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "JP_ROOT=${JP_SOURCE_ROOT}")
endfunction()
