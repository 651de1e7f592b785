# cmake -DFOLDER=<gui folder> -DALLOWED=<folder,folder,...> -DORDER=<text> -DFILES=<list file>
#       -DSOURCE_DIR=<tree> -DSTAMP=<file> -P CheckGuiLayer.cmake
# Fails, naming file and line, when a source or header of gui/FOLDER includes a file
# of a GUI folder not in ALLOWED (a higher layer, another folder of its own layer, or
# the tests and tools above every layer). Quoted includes resolve beside the file
# first, so "../frame/MainWindow.h" counts as well as "gui/frame/MainWindow.h".
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" allowed "${ALLOWED}")
file(STRINGS "${FILES}" files)
set(gui "${SOURCE_DIR}/gui/")
string(LENGTH "${gui}" gui_length)
set(found "")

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
    else()
      continue()  # a system, Qt or generated header
    endif()
    string(FIND "${path}" "${gui}" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    string(SUBSTRING "${path}" ${gui_length} -1 inside)
    string(REGEX REPLACE "/.*" "" folder "${inside}")
    if(inside STREQUAL folder OR NOT folder IN_LIST allowed)
      # Only a refused include costs reading the file for its line number.
      file(READ "${file}" text)
      string(FIND "${text}" "${line}" offset)
      string(SUBSTRING "${text}" 0 ${offset} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks number)
      math(EXPR number "${number} + 1")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND found "${shown}:${number}: gui/${FOLDER} may not include gui/${inside}\n")
    endif()
  endforeach()
endforeach()

if(found)
  # As compilers name a place, one line each, so that editors lead to it.
  string(STRIP "${found}" found)
  message(NOTICE "${found}")
  message(FATAL_ERROR "A GUI folder includes only its own files and those of the folders below it; "
                      "the layers, lowest first: ${ORDER}.")
endif()
file(TOUCH "${STAMP}")
