# cmake -DFOLDER=<gui folder> -DALLOWED=<folder,folder,...|*> [-DBUILDERS=ON] [-DALSO=<file,...>]
#       -DORDER=<text> -DFILES=<list file> -DSOURCE_DIR=<tree> -DSTAMP=<file> -P CheckGuiLayer.cmake
# Fails, naming file and line, when a source or header of gui/FOLDER includes
# - a file of a GUI folder not in ALLOWED (a higher layer, another folder of its
#   own layer, or the tests and tools above every layer; "*" allows every one);
# - a file of server/ or engine/ other than the type library's declarations
#   (server/typelib/, the generated headers among them) and the files in ALSO:
#   the GUI reaches the server and the engine only through their interfaces;
# - a file of testing/, unless BUILDERS is ON (the tests and the programs built
#   for them take the fixture builders).
# Quoted includes resolve beside the file first, so "../frame/MainWindow.h"
# counts as well as "gui/frame/MainWindow.h".
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" also "${ALSO}")
file(STRINGS "${FILES}" files)
set(source "${SOURCE_DIR}/")
string(LENGTH "${source}" source_length)
set(found "")
set(refused_layer OFF)
set(refused_below OFF)

# refuse(<file> <include line> <what it names>): one line as compilers name a place.
function(refuse file line what)
  # Only a refused include costs reading the file for its line number.
  file(READ "${file}" text)
  string(FIND "${text}" "${line}" offset)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks number)
  math(EXPR number "${number} + 1")
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  set(found "${found}${shown}:${number}: gui/${FOLDER} may not include ${what}\n" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "([<\"])([^>\"]+)" _ "${line}")
    set(included "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${dir}/${included}")
      get_filename_component(path "${dir}/${included}" ABSOLUTE)
    elseif(EXISTS "${SOURCE_DIR}/${included}")
      get_filename_component(path "${SOURCE_DIR}/${included}" ABSOLUTE)
    elseif(included MATCHES "^(server|engine|testing)/")
      set(path "${source}${included}")  # generated, or missing: judged by its name
    else()
      continue()  # a system, Qt or generated header
    endif()
    string(FIND "${path}" "${source}" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${path}" ${source_length} -1 inside)

    if(inside MATCHES "^gui/(.*)$")
      set(within "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "/.*" "" folder "${within}")
      if(NOT ALLOWED STREQUAL "*" AND (within STREQUAL folder OR NOT folder IN_LIST allowed))
        refuse("${file}" "${line}" "${inside}")
        set(refused_layer ON)
      endif()
    elseif(inside MATCHES "^(server|engine)/" AND NOT inside MATCHES "^server/typelib/"
           AND NOT inside IN_LIST also)
      refuse("${file}" "${line}" "${inside}")
      set(refused_below ON)
    elseif(inside MATCHES "^testing/" AND NOT BUILDERS)
      refuse("${file}" "${line}" "${inside}")
      set(refused_below ON)
    endif()
  endforeach()
endforeach()

if(found)
  string(STRIP "${found}" found)
  message(NOTICE "${found}")
  set(rules "")
  if(refused_layer)
    string(APPEND rules "A GUI folder includes only its own files and those of the folders below it; "
                        "the layers, lowest first: ${ORDER}. ")
  endif()
  if(refused_below)
    string(APPEND rules "The GUI reaches the server and the engine only through their interfaces: of server/ "
                        "and engine/ it includes only the type library's declarations (server/typelib/), "
                        "and the fixture builders (testing/) only in its tests.")
  endif()
  string(STRIP "${rules}" rules)
  message(FATAL_ERROR "${rules}")
endif()
file(TOUCH "${STAMP}")
