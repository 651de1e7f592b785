# Run after a test program is linked (cmake -P): lists its tests and writes one
# CTest test per test suite, "<program>:<suite>", that runs the suite's tests in
# one process.
#   -D PROGRAM=<path> -D PROGRAM_NAME=<name> -D WORKING_DIRECTORY=<folder>
#   -D ENVIRONMENT=<VAR=value;...> -D OUTPUT=<file.cmake>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# The listing names a suite at the start of a line, "Suite." (a typed or value
# suite adds "  # TypeParam = ..."), and its tests below it, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# Any other line fails the build: a misread listing would leave tests unrun.
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.(  # .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests: a line that names no suite or test: ${line}")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(test "${PROGRAM_NAME}:${suite}")
  # A suite of more tests starts earlier in a parallel run, so that long ones
  # do not run on alone at its end.
  string(APPEND script
    "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES"
    " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${count_${suite}})\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
