# Runs each test of a GoogleTest executable that the filter selects in a process of its own, one after the
# other, their output passing through; fails when any of them fails. For executables whose tests start the
# editor, which starts once a process. Arguments: -DPROGRAM=<executable> -DFILTER=<GoogleTest filter>.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${FILTER} OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(failed "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+\\.)")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    execute_process(COMMAND ${PROGRAM} --gtest_filter=${suite}${CMAKE_MATCH_1} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      list(APPEND failed "${suite}${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "Failed: ${failed}")
endif()
