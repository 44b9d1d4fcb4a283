# Refuses an include that points up the floors of the source tree, and a
# circle of includes between the file pairs of one folder.
#   cmake -DGARVEL_TREE=<source folder> -P cmake/CheckFloors.cmake
#
# The floors, from the bottom. A file may include its own folder and the
# folders of lower floors; two folders on one floor know nothing of each
# other. A folder that is not listed here is not checked, and nothing may be
# included from it by a listed folder.
set(floors
  "storage"
  "settings"
  "catalogues"
  "servicebook"
  "documents"
  "exchange statistics"
  "shell"
  "ui/common"
  "ui/catalogues"
  "ui/servicebook"
  "ui/documents"
  "ui/exchange ui/statistics"
  "ui/shell"
  "app")

cmake_minimum_required(VERSION 3.25)

if(NOT GARVEL_TREE)
  message(FATAL_ERROR "GARVEL_TREE (the source folder) is not set")
endif()

set(level 0)
set(folders)
foreach(floor IN LISTS floors)
  string(REPLACE " " ";" names "${floor}")
  foreach(name IN LISTS names)
    set(level_of_${name} ${level})
    list(APPEND folders ${name})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

# The folder a path belongs to: ui/<subsystem> for the windows, else the
# first component.
function(folder_of path out)
  if(path MATCHES "^ui/([^/]+)/")
    set(${out} "ui/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults)
foreach(folder IN LISTS folders)
  if(folder STREQUAL "app")
    file(GLOB_RECURSE files RELATIVE ${GARVEL_TREE} ${GARVEL_TREE}/app/*.h ${GARVEL_TREE}/app/*.cpp)
  else()
    file(GLOB files RELATIVE ${GARVEL_TREE} ${GARVEL_TREE}/${folder}/*.h ${GARVEL_TREE}/${folder}/*.cpp)
  endif()
  set(stems)
  foreach(file IN LISTS files)
    get_filename_component(stem ${file} NAME_WE)
    list(APPEND stems ${stem})
    file(STRINGS ${GARVEL_TREE}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      folder_of(${target} to)
      if(to STREQUAL "" OR to STREQUAL folder)
        # The pairs of one folder: <stem> includes <other stem>.
        if(to STREQUAL folder)
          get_filename_component(other ${target} NAME_WE)
          if(NOT other STREQUAL stem)
            list(APPEND uses_${stem} ${other})
          endif()
        endif()
        continue()
      endif()
      if(NOT DEFINED level_of_${to})
        list(APPEND faults "${file} includes ${target}, from ${to}/, which is not a floor of the program")
      elseif(NOT level_of_${to} LESS level_of_${folder})
        list(APPEND faults "${file} includes ${target}, from ${to}/, which is not below ${folder}/")
      endif()
    endforeach()
  endforeach()

  # A circle of pairs: take away, again and again, the pairs whose every
  # used pair is already taken away; what stays uses itself round a circle.
  list(REMOVE_DUPLICATES stems)
  set(left ${stems})
  set(progress TRUE)
  while(progress)
    set(progress FALSE)
    set(still)
    foreach(stem IN LISTS left)
      set(free TRUE)
      foreach(other IN LISTS uses_${stem})
        if(other IN_LIST left)
          set(free FALSE)
          break()
        endif()
      endforeach()
      if(free)
        set(progress TRUE)
      else()
        list(APPEND still ${stem})
      endif()
    endforeach()
    set(left ${still})
  endwhile()
  # ... and then the pairs that no pair left uses: what stays is the circle,
  # not the pairs that merely lead into it.
  set(progress TRUE)
  while(progress)
    set(progress FALSE)
    set(still)
    foreach(stem IN LISTS left)
      set(used FALSE)
      foreach(user IN LISTS left)
        if(stem IN_LIST uses_${user})
          set(used TRUE)
          break()
        endif()
      endforeach()
      if(used)
        list(APPEND still ${stem})
      else()
        set(progress TRUE)
      endif()
    endforeach()
    set(left ${still})
  endwhile()
  if(left)
    list(JOIN left ", " names)
    list(APPEND faults "${folder}/: the pairs ${names} include each other round a circle")
  endif()
  foreach(stem IN LISTS stems)
    unset(uses_${stem})
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the floors (doc/architecture.md):\n  ${text}")
endif()
