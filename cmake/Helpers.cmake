# uw_add_gtest(NAME name LABELS l1 l2 SOURCES a.cpp b.cpp LIBS lib...)
# One test executable per area; every TEST in it becomes its own ctest test
# (on Windows the executable is one test: see below).
find_package(GTest REQUIRED)
include(GoogleTest)
function(uw_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(WIN32)
    target_link_libraries(${T_NAME} PRIVATE uw_font_resources)
    # Under Wine every process costs seconds to start, so the executable runs
    # once with all its tests (through the emulator, in the shared prefix).
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${T_NAME} PROPERTIES
      LABELS "wine;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
      FIXTURES_REQUIRED wine ENVIRONMENT "${UW_WINE_ENVIRONMENT}")
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Labels are a list, which the discovery's PROPERTIES would flatten; set
  # them on the discovered tests once the discovery has run.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# uw_add_fuzzer(NAME name SOURCES a.cpp LIBS lib...)
function(uw_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, so
# areas join the build by existing.
function(uw_add_all_subdirectories)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# uw_add_wine_fixture(): tests that run under Wine share one prefix in the
# build folder and one wineserver, kept alive between them: a fresh prefix
# takes 12-19 s to make and a process 2 s to start without a running server.
function(uw_add_wine_fixture)
  set(env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=")
  set(UW_WINE_ENVIRONMENT "${env}" PARENT_SCOPE)
  # The server and the services wineboot starts outlive the command: their
  # output goes to a file, or ctest would wait for them to end.
  add_test(NAME wine.start COMMAND sh -c
    "mkdir -p \"\$WINEPREFIX\" && { wineserver -p60 && wineboot -i; } >wine-start.log 2>&1 || { cat wine-start.log; exit 1; }")
  add_test(NAME wine.stop COMMAND sh -c "wineserver -k || true")
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 120
    ENVIRONMENT "${env}")
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 30
    ENVIRONMENT "${env}")
endfunction()
