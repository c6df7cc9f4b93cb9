# cmake -DPROGRAM=<test program> -DFILTER=<GoogleTest filter> -P run_display_tests.cmake: runs each test of the
# program that the filter selects in a process of its own, under a virtual display server of its own
# (xvfb-run), as test programs that start the editor run one test a process; fails when any test fails or
# none is found.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${FILTER}
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*\\.)$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    list(APPEND tests "${suite}${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT tests)
  message(FATAL_ERROR "${PROGRAM} has no test for ${FILTER}")
endif()
set(failed "")
foreach(test IN LISTS tests)
  execute_process(COMMAND xvfb-run -a -s "-screen 0 1024x768x24" ${PROGRAM} --gtest_filter=${test}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND failed ${test})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "failed: ${failed}")
endif()
