# Fails when an include runs against the program's floors. Calls go one way, down:
#
#   ui/        every window, model and Qt adapter                     (top)
#   cli/       yowlpad-cli
#   game/      the session: GameSession, discovery
#   mods/      installed sound mods, their store and history            engines
#   editor/ patch/                                                    engines
#   sound/ skin/                                                      engines
#   fastfile/ info/                                                   engines
#   platform/  files, locks, registry store, the desktop's interfaces (bottom)
#
# A source may include its own folder and the floors below it, never a floor above it or one
# beside it. Besides:
#   - Qt is included only under ui/: yowlpad_core links no Qt;
#   - under ui/, only ui/mainwindow/ includes the main window's header: the other windows
#     reach it through the session and the application's signals, never through its class.
# A folder of sources that is not on a floor fails too, until it is given one here.
#
#   cmake -DSOURCE_DIR=<project root> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

# Folders of the tree that hold no program sources.
set(outside tests resources docs scripts)

# The floors, bottom first; floor_<folder> is a folder's height.
set(height 0)
foreach(folders "platform" "fastfile info" "sound skin" "editor patch" "mods" "game" "cli" "ui")
  separate_arguments(folders)
  foreach(folder IN LISTS folders)
    set(floor_${folder} ${height})
  endforeach()
  math(EXPR height "${height} + 1")
endforeach()

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder at '${SOURCE_DIR}'")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.h)

set(offences)
set(checked 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(folder STREQUAL source OR folder IN_LIST outside OR folder MATCHES "^(build|\\.)")
    continue()
  endif()
  if(NOT DEFINED floor_${folder})
    list(APPEND offences "${source}: the folder ${folder}/ is on no floor (give it one in tests/check_layers.cmake)")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  set(own ${floor_${folder}})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    if(NOT folder STREQUAL "ui" AND included MATCHES "^Q[A-Za-z]*(/|$)")
      list(APPEND offences "${source}: includes <${included}>, and Qt belongs under ui/ only")
      continue()
    endif()
    if(NOT included MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(NOT DEFINED floor_${target} OR target STREQUAL folder)
      # A library's header (<gtest/gtest.h>, <nlohmann/json.hpp>) or the folder's own.
      if(included STREQUAL "ui/mainwindow/mainform.hpp" AND NOT source MATCHES "^ui/mainwindow/")
        list(APPEND offences "${source}: includes the main window's header, which only ui/mainwindow/ may")
      endif()
      continue()
    endif()
    if(target STREQUAL "ui")
      list(APPEND offences "${source}: includes ${included}, and nothing outside ui/ includes ui/")
    elseif(NOT floor_${target} LESS own)
      list(APPEND offences "${source}: includes ${included}, a floor not below ${folder}/")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no program sources found under ${SOURCE_DIR}")
endif()
if(offences)
  list(JOIN offences "\n  " listed)
  message(FATAL_ERROR "includes against the floors:\n  ${listed}")
endif()
message(STATUS "${checked} sources, every include down a floor")
