# Shared compile settings and the helpers every folder uses for its targets.
include(GoogleTest)

add_library(qrn_options INTERFACE)
target_compile_options(qrn_options INTERFACE -Wall -Wextra)
target_include_directories(qrn_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
if(QRN_WERROR)
  target_compile_options(qrn_options INTERFACE -Werror)
endif()
if(QRN_SANITIZE)
  set(_qrn_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_qrn_san})
  add_link_options(${_qrn_san})
endif()
# Linking is most of a rebuild that the compiler cache serves, and the
# sanitizers make the test programs large: lld links them in about a third of
# the default linker's time.
find_program(QRN_LLD NAMES ld.lld)
if(QRN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# qrn_add_library(<name> [STATIC|SHARED] SOURCES ... [DEPS ...])
function(qrn_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC qrn_options ${ARG_DEPS})
endfunction()

# The widget headers nearly every window and window test parses: precompiled
# once per target, they save about a third of such a file's compile time.
set(QRN_WIDGET_HEADERS <QAction> <QApplication> <QCheckBox> <QDialog> <QLabel> <QLineEdit> <QMenu>
  <QPainter> <QPushButton> <QString> <QTreeWidget>)

# qrn_precompile_widget_headers(<target> [more headers ...])
function(qrn_precompile_widget_headers name)
  target_precompile_headers(${name} PRIVATE ${QRN_WIDGET_HEADERS} ${ARGN})
endfunction()

# qrn_test_code(<target>): a test program's own code is most of the build; it is
# built for debugging (-Og) where the build type optimises. The libraries it
# tests keep the build type's optimisation; inline and template code that the
# program compiles from their headers follows its -Og.
function(qrn_test_code name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
endfunction()

# qrn_add_gtest(<name> [XCB] [WIDGETS] [SLOW] SOURCES ... [DEPS ...])
# Every test program runs with its own temporary registry file and home folder
# (see testing/TestMain.cpp), so no test touches the user's settings. CTest runs
# a program once per test suite, "<program>:<suite>": a sanitizer-built
# program takes a tenth to half a second to start and end, more than most of
# its tests. The test main fails a run that ends before its tests have (an
# exit() inside one) or runs none (testing/CompleteRunCheck.h). With XCB, each
# test runs in a process of its own on the xcb platform under its own virtual
# X server and window manager (testing/run-on-x-server), so that no test meets
# the focus, lock keys or windows that another left; the others run offscreen.
# SLOW tests also run one per process, and a parallel run starts them first, so
# that a few long ones spread over the cores and do not run on alone at its
# end. WIDGETS precompiles the widget and test-framework headers for a program
# of many files.
function(qrn_add_gtest name)
  cmake_parse_arguments(ARG "XCB;WIDGETS;SLOW" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qrn_options ${ARG_DEPS} qrn_test_main GTest::gmock)
  qrn_test_code(${name})
  if(ARG_WIDGETS)
    qrn_precompile_widget_headers(${name} <QTest> <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  set(environment "QRN_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_XCB OR ARG_SLOW)
    if(ARG_XCB)
      set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/run-on-x-server)
    endif()
    set(cost 0)
    if(ARG_SLOW)
      set(cost 1000)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}" COST ${cost})
    return()
  endif()
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D PROGRAM_NAME=${name}
      -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D ENVIRONMENT=${environment}
      -D OUTPUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  # CTest reads the suites once the program is built; before, it reports the
  # program as not built rather than finding no tests.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# qrn_add_benchmark(<name> SOURCES ... [DEPS ...]); built, never run by the tests.
function(qrn_add_benchmark name)
  if(NOT QRN_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qrn_options ${ARG_DEPS} benchmark::benchmark_main)
endfunction()

# Fuzzing: every object (libraries included) is built with coverage feedback and the
# sanitizers, so a target's findings reach into the code it calls.
if(QRN_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QRN_BUILD_FUZZERS needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # libFuzzer's convention: limits that real inputs may reach but whose cost
  # outlasts the time out of an instrumented run are smaller here.
  add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()

# The target "fuzzers" builds every fuzz target and seed program and nothing else;
# <build>/fuzz-programs.txt lists them as "target <name> <file> <seed folder> <max_len>"
# (max_len 0: libFuzzer's own choice) and "seeds <name> <file>" lines for scripts/fuzz.
# Written once every folder has added its targets.
function(_qrn_write_fuzz_manifest)
  get_property(targets GLOBAL PROPERTY QRN_FUZZ_TARGETS)
  get_property(seeds GLOBAL PROPERTY QRN_FUZZ_SEED_PROGRAMS)
  set(lines "")
  foreach(name IN LISTS targets)
    get_property(seed_folder GLOBAL PROPERTY QRN_FUZZ_SEEDS_OF_${name})
    get_property(max_len GLOBAL PROPERTY QRN_FUZZ_MAX_LEN_OF_${name})
    string(APPEND lines "target ${name} $<TARGET_FILE:${name}> ${seed_folder} ${max_len}\n")
  endforeach()
  foreach(name IN LISTS seeds)
    string(APPEND lines "seeds ${name} $<TARGET_FILE:${name}>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-programs.txt CONTENT "${lines}")
  add_custom_target(fuzzers)
  if(targets OR seeds)
    add_dependencies(fuzzers ${targets} ${seeds})
  endif()
endfunction()
if(QRN_BUILD_FUZZERS)
  cmake_language(DEFER CALL _qrn_write_fuzz_manifest)
endif()

# qrn_add_fuzzer(<reader>_fuzz SOURCES ... [DEPS ...] [FIXED_CHECKSUMS] [MAX_LEN <bytes>]):
# one libFuzzer target, only when fuzzing is on. Sources live in
# <folder>/fuzz/<reader>_fuzz.cpp; target names are unique across the tree because
# scripts/fuzz finds the targets by their "_fuzz" ending.
# FIXED_CHECKSUMS: for a reader that checks a checksum before it parses, a second
# target <reader>_fixed_crc_fuzz from the same sources and seeds, built with
# QRN_FUZZ_FIX_CHECKSUMS=1 (0 in the first) so that it fixes up the input's
# checksums and stored sizes before handing it on.
# MAX_LEN: the largest input libFuzzer makes, for shapes far larger than the seeds.
function(qrn_add_fuzzer name)
  if(NOT QRN_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "FIXED_CHECKSUMS" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  set(variants ${name})
  if(ARG_FIXED_CHECKSUMS)
    string(REGEX REPLACE "_fuzz$" "_fixed_crc_fuzz" twin ${name})
    list(APPEND variants ${twin})
  endif()
  foreach(target IN LISTS variants)
    add_executable(${target} ${ARG_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE qrn_options ${ARG_DEPS})
    if(ARG_FIXED_CHECKSUMS)
      if(target STREQUAL name)
        target_compile_definitions(${target} PRIVATE QRN_FUZZ_FIX_CHECKSUMS=0)
      else()
        target_compile_definitions(${target} PRIVATE QRN_FUZZ_FIX_CHECKSUMS=1)
      endif()
    endif()
    set_property(GLOBAL APPEND PROPERTY QRN_FUZZ_TARGETS ${target})
    set_property(GLOBAL PROPERTY QRN_FUZZ_SEEDS_OF_${target} ${name})
    if(ARG_MAX_LEN)
      set_property(GLOBAL PROPERTY QRN_FUZZ_MAX_LEN_OF_${target} ${ARG_MAX_LEN})
    else()
      set_property(GLOBAL PROPERTY QRN_FUZZ_MAX_LEN_OF_${target} 0)
    endif()
  endforeach()
endfunction()

# qrn_fuzz_targets(<var> <name>): the targets qrn_add_fuzzer made of <name> (the
# name, and its fixed-checksum twin when there is one), for settings on both.
function(qrn_fuzz_targets var name)
  string(REGEX REPLACE "_fuzz$" "_fixed_crc_fuzz" twin ${name})
  set(found "")
  foreach(target IN ITEMS ${name} ${twin})
    if(TARGET ${target})
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# qrn_add_fuzz_seeds(<folder>_fuzz_seeds SOURCES ... [DEPS ...]): a program that writes the
# seed inputs of a folder's fuzz targets from the builders; run as "<program> <dir>", it
# writes each target's seeds as files in <dir>/<target name>/. Only when fuzzing is on.
function(qrn_add_fuzz_seeds name)
  if(NOT QRN_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qrn_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QRN_FUZZ_SEED_PROGRAMS ${name})
endfunction()

# qrn_install(<target>...): installs programs to bin/ and libraries to lib/ of
# the product's tree (the tree the installer carries), each finding the
# libraries beside it wherever the tree is put.
function(qrn_install)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${target} RUNTIME DESTINATION bin LIBRARY DESTINATION lib)
  endforeach()
endfunction()
