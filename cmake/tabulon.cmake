# Thin helpers so each library's CMakeLists names only its sources and dependencies.

set(TABULON_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wno-missing-field-initializers)

# Unity builds: every library, test program and benchmark compiles its sources in batches of
# TABULON_UNITY_BATCH, one compiler run per batch, so the headers and templates they share are
# read and generated once per batch instead of once per file. A batch is one translation unit:
# names in unnamed namespaces and static names of all its files meet there, so keep such names
# distinct within a library or test program (CMake batches the sources in the order listed,
# and a new file shifts the batches after it). A file that must keep a clashing name opts out
# beside its target (it is then compiled on its own):
#   set_source_files_properties(src/x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a target whose files all keep helpers of the same names compiles file by file:
#   set_target_properties(x_tests PROPERTIES UNITY_BUILD OFF)
# A clash shows as "redefinition of", "conflicting declaration" or "call of overloaded … is
# ambiguous" naming an {anonymous} name of another file of the same batch.
# -DTABULON_UNITY=OFF builds file by file (quicker rebuilds while editing one file).
option(TABULON_UNITY "Compile each target's sources in batches" ON)
set(TABULON_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
function(tabulon_unity target)
  if(TABULON_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${TABULON_UNITY_BATCH})
  endif()
endfunction()

# tabulon_library(NAME core SRCS a.cpp b.cpp DEPS other_lib... LIBS external...)
function(tabulon_library)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS;LIBS" ${ARGN})
  set(target tabulon_${ARG_NAME})
  string(REPLACE "-" "_" target "${target}")
  add_library(${target} STATIC ${ARG_SRCS})
  add_library(tabulon::${ARG_NAME} ALIAS ${target})
  tabulon_unity(${target})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${TABULON_WARNINGS})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} PUBLIC tabulon::${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
  if(TABULON_PCH AND TABULON_LIB_PCH_${ARG_NAME})
    target_precompile_headers(${target} PRIVATE ${TABULON_LIB_PCH_${ARG_NAME}})
    # See tabulon_test(): GCC 12's false bounds warnings on precompiled standard headers.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                             -Wno-stringop-overread)
    endif()
  endif()
endfunction()

# The headers most sources of a large library read, precompiled once for that library: most
# of the 150,000 lines each engine source reads are the JSON library and the workbook model,
# and precompiled they take a sixth off its heavy sources' compile.
set(TABULON_LIB_PCH_engine <nlohmann/json.hpp> <tabulon/model/workbook.hpp> <tabulon/engine/json.hpp>
    <functional> <map> <memory> <optional> <sstream> <string> <string_view> <vector>)

# The heaviest public header of each library, precompiled into that library's tests.
set(TABULON_TEST_PCH_core tabulon/core/value.hpp)
set(TABULON_TEST_PCH_numfmt tabulon/numfmt/number_format.hpp)
set(TABULON_TEST_PCH_formula tabulon/formula/parser.hpp)
set(TABULON_TEST_PCH_model tabulon/model/workbook.hpp)
set(TABULON_TEST_PCH_functions tabulon/functions/args.hpp)
set(TABULON_TEST_PCH_calc tabulon/calc/recalc.hpp)
set(TABULON_TEST_PCH_engine tabulon/engine/engine.hpp)

# Test programs and fuzz replays are compiled at -O1 with line tables only, as in the sanitizer
# build: their own code is checks and fixtures, which neither full optimisation nor full debug
# information serves, and a failure report or a backtrace needs no more. The libraries and the
# programs keep the build type's flags (./run.sh runs and debugs those).
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$" AND NOT TABULON_SANITIZE)
  set(TABULON_TEST_OPT -O1 -g1)
endif()

# tabulon_test(NAME core_tests SRCS x_test.cpp DEPS core
#              [SLOW_UNDER_SANITIZERS Suite.Test Suite2.*])
# Called inside if(BUILD_TESTING). Tests named in SLOW_UNDER_SANITIZERS (GoogleTest filter
# patterns) get the CTest label "sanitizer_slow", which the sanitizer pass of test.sh skips.
function(tabulon_test)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS;LIBS;SLOW_UNDER_SANITIZERS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SRCS})
  tabulon_unity(${ARG_NAME})
  target_compile_options(${ARG_NAME} PRIVATE ${TABULON_WARNINGS} ${TABULON_TEST_OPT})
  set(pch <gtest/gtest.h> <algorithm> <cmath> <string> <string_view> <vector>)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${ARG_NAME} PRIVATE tabulon::${dep})
    if(TABULON_TEST_PCH_${dep})
      list(APPEND pch <${TABULON_TEST_PCH_${dep}}>)
    endif()
  endforeach()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TABULON_PCH)
    # Test programs with the same header list share one precompiled header: each is a
    # quarter of a gigabyte and several builds share one disk.
    string(MD5 pch_key "${pch}")
    get_property(pch_owner GLOBAL PROPERTY TABULON_PCH_OWNER_${pch_key})
    if(pch_owner)
      target_precompile_headers(${ARG_NAME} REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(${ARG_NAME} PRIVATE ${pch})
      set_property(GLOBAL PROPERTY TABULON_PCH_OWNER_${pch_key} ${ARG_NAME})
    endif()
    # GCC 12 loses the system-header mark of a precompiled <string> and then reports its
    # known false bounds warnings on long string literals; the sanitizer pass checks bounds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${ARG_NAME} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
  # CTest runs every test in the folder that called tabulon_test(), so the data folder is "."
  # there (run a test program by hand from that folder too): no path of the checkout enters a
  # compile line, and the objects are the same in any clone and come from ccache. It is set
  # for the whole program: a source with definitions of its own would leave its unity batch.
  target_compile_definitions(${ARG_NAME} PRIVATE TABULON_TEST_DATA_DIR=".")
  include(GoogleTest)
  if(ARG_SLOW_UNDER_SANITIZERS)
    list(JOIN ARG_SLOW_UNDER_SANITIZERS ":" slow)
    gtest_discover_tests(${ARG_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                         DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}")
    gtest_discover_tests(${ARG_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                         DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}"
                         PROPERTIES LABELS sanitizer_slow)
  else()
    gtest_discover_tests(${ARG_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tabulon_bench(NAME core_bench SRCS x_bench.cpp DEPS core)
function(tabulon_bench)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SRCS})
  tabulon_unity(${ARG_NAME})
  # The link strips the debug information (below), so none is generated.
  target_compile_options(${ARG_NAME} PRIVATE ${TABULON_WARNINGS} -g0)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${ARG_NAME} PRIVATE tabulon::${dep})
  endforeach()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # Most of a benchmark's compile is the headers it reads: those of the libraries it measures
  # are precompiled once for every benchmark of the same list, as for the test programs.
  if(TABULON_PCH)
    set(pch <benchmark/benchmark.h> <string> <string_view> <vector>)
    foreach(dep IN LISTS ARG_DEPS)
      if(TABULON_TEST_PCH_${dep})
        list(APPEND pch <${TABULON_TEST_PCH_${dep}}>)
      endif()
    endforeach()
    string(MD5 pch_key "bench ${pch}")
    get_property(pch_owner GLOBAL PROPERTY TABULON_PCH_OWNER_${pch_key})
    if(pch_owner)
      target_precompile_headers(${ARG_NAME} REUSE_FROM ${pch_owner})
    else()
      target_precompile_headers(${ARG_NAME} PRIVATE ${pch})
      set_property(GLOBAL PROPERTY TABULON_PCH_OWNER_${pch_key} ${ARG_NAME})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${ARG_NAME} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
  # Figures, not stack traces, are what a benchmark run is for.
  target_link_options(${ARG_NAME} PRIVATE -Wl,--strip-debug)
  set_property(GLOBAL APPEND PROPERTY TABULON_BENCH_TARGETS ${ARG_NAME})
endfunction()

# tabulon_fuzz(NAME formula_parse SRC parse_fuzz.cpp DEPS formula)
# Normally the target links a replay main and CTest replays fuzz/corpus/<NAME>/; with
# TABULON_FUZZ=ON (clang) it is a libFuzzer fuzzer over libraries built with coverage.
function(tabulon_fuzz)
  cmake_parse_arguments(ARG "" "NAME;SRC" "DEPS;LIBS" ${ARGN})
  set(target fuzz_${ARG_NAME})
  if(TABULON_FUZZ)
    add_executable(${target} ${ARG_SRC})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    # One replay main, compiled once for every target.
    if(NOT TARGET tabulon_fuzz_replay)
      add_library(tabulon_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    add_executable(${target} ${ARG_SRC})
    target_compile_options(${target} PRIVATE ${TABULON_TEST_OPT})
    target_link_libraries(${target} PRIVATE tabulon_fuzz_replay)
    if(BUILD_TESTING)
      add_test(NAME ${target}_replay
               COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${ARG_NAME})
    endif()
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} PRIVATE tabulon::${dep})
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()
