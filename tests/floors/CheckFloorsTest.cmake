# The floor check against a small tree that breaks the floors in every way
# it can, and against the program's own tree, which must pass.
#   cmake -DGARVEL_SOURCE=<source folder> -P tests/floors/CheckFloorsTest.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${GARVEL_SOURCE}/cmake/CheckFloors.cmake)

execute_process(COMMAND ${CMAKE_COMMAND} -DGARVEL_TREE=${GARVEL_SOURCE}/tests/floors/tree -P ${check}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE ignored)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree whose includes point up")
endif()
set(expected
  "storage/Low.h includes settings/Set.h, from settings/, which is not below storage/"
  "catalogues/: the pairs A, B include each other round a circle"
  "servicebook/X.cpp includes tests/support/Helper.h, from tests/, which is not a floor of the program"
  "exchange/Ex.cpp includes statistics/St.h, from statistics/, which is not below exchange/"
  "shell/Core.h includes ui/common/W.h, from ui/common/, which is not below shell/"
  "ui/common/W.h includes ui/shell/Main.h, from ui/shell/, which is not below ui/common/")
string(REGEX MATCHALL "[^\n]*(which is not|include each other)[^\n]*" found "${output}")
list(TRANSFORM found STRIP)
foreach(line IN LISTS expected)
  if(NOT line IN_LIST found)
    message(FATAL_ERROR "not reported: ${line}\nthe check said:\n${output}")
  endif()
endforeach()
foreach(line IN LISTS found)
  if(NOT line IN_LIST expected)
    message(FATAL_ERROR "reported although sound: ${line}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DGARVEL_TREE=${GARVEL_SOURCE} -P ${check}
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the program's own tree breaks its floors:\n${output}")
endif()
