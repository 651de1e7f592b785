# One layer of the image library (core, codecs, qt): sources, tests, benchmarks
# and fuzzers are picked up by pattern, so new files join the build without edits:
#   <layer>/*.cpp                   the library qrn_imaging_<layer>
#   <layer>/tests/*_test.cpp        one test program each (imaging_<name>)
#   <layer>/tests/support/*.cpp     test helpers, qrn_imaging_<layer>_test_support
#   <layer>/bench/*_bench.cpp       one benchmark program each (imaging_<name>)
#   <layer>/fuzz/*_fuzz.cpp         one libFuzzer target each (<name>, clang only)
#   <layer>/fuzz/seeds.cpp          the seed writer imaging_<layer>_fuzz_seeds (may use the
#                                   test helpers, which build the files)
#   <layer>/*.cmake                 extra targets, included at the end
# Layers depend one way: qt -> codecs -> core -> platform; TEST_DEPS adds a lower
# layer's test helpers to the tests and seed writer. FUZZ_MAX_LEN: the largest
# input the layer's fuzzers make (MAX_LEN of qrn_add_fuzzer), for files larger
# than libFuzzer's own choice.
function(qrn_imaging_layer layer)
  cmake_parse_arguments(ARG "" "FUZZ_MAX_LEN" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(lib qrn_imaging_${layer})

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  qrn_add_library(${lib} SOURCES ${sources} DEPS ${ARG_DEPS})

  set(test_deps ${lib} ${ARG_TEST_DEPS})
  file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/support/*.cpp)
  if(support)
    add_library(${lib}_test_support STATIC ${support})
    target_link_libraries(${lib}_test_support PUBLIC ${lib} GTest::gtest ${ARG_TEST_DEPS})
    list(APPEND test_deps ${lib}_test_support)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  foreach(source IN LISTS tests)
    get_filename_component(name ${source} NAME_WE)
    qrn_add_gtest(imaging_${name} SOURCES ${source} DEPS ${test_deps})
  endforeach()

  file(GLOB benchmarks CONFIGURE_DEPENDS ${dir}/bench/*_bench.cpp)
  foreach(source IN LISTS benchmarks)
    get_filename_component(name ${source} NAME_WE)
    qrn_add_benchmark(imaging_${name} SOURCES ${source} DEPS ${lib})
  endforeach()

  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS fuzzers)
    get_filename_component(name ${source} NAME_WE)
    qrn_add_fuzzer(${name} SOURCES ${source} DEPS ${lib} MAX_LEN ${ARG_FUZZ_MAX_LEN})
  endforeach()
  if(EXISTS ${dir}/fuzz/seeds.cpp)
    qrn_add_fuzz_seeds(imaging_${layer}_fuzz_seeds SOURCES ${dir}/fuzz/seeds.cpp DEPS ${test_deps})
  endif()

  file(GLOB extras CONFIGURE_DEPENDS ${dir}/*.cmake)
  foreach(extra IN LISTS extras)
    include(${extra})
  endforeach()
endfunction()
