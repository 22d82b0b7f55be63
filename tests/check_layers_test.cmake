# The layer check itself: on a copy of the program's sources it passes, and each include planted
# against a floor makes it fail and name the file. A check that never fails would pass unseen.
#   cmake -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder> -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set(copy ${WORK_DIR}/sources)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS top)
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry} AND NOT entry MATCHES "^(build|\\.|tests$|resources$|docs$|scripts$)")
    file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${copy} FILES_MATCHING PATTERN "*.cpp" PATTERN "*.hpp" PATTERN "*.h")
  endif()
endforeach()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${copy} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the check fails on the sources as they are:\n${out}")
endif()

# Each case: the file that gets the include, the include, and what the failure must say.
set(cases
  "fastfile/rffl.cpp|#include \"ui/app/appcontext.hpp\"|fastfile/rffl.cpp: includes ui/app/appcontext.hpp, and nothing outside ui/ includes ui/"
  "cli/main.cpp|#include \"ui/platform/dialogs.hpp\"|cli/main.cpp: includes ui/platform/dialogs.hpp, and nothing outside ui/"
  "sound/importer.hpp|#include <QString>|sound/importer.hpp: includes <QString>, and Qt belongs under ui/ only"
  "game/gamesession.cpp|#  include <QtCore/QObject>|game/gamesession.cpp: includes <QtCore/QObject>, and Qt belongs"
  "ui/sound/propform.cpp|#include \"ui/mainwindow/mainform.hpp\"|ui/sound/propform.cpp: includes the main window's header"
  "ui/app/logform.hpp|#include \"ui/mainwindow/mainform.hpp\"|ui/app/logform.hpp: includes the main window's header"
  "fastfile/listing.hpp|#include \"sound/importer.hpp\"|fastfile/listing.hpp: includes sound/importer.hpp, a floor not below fastfile/"
  "platform/files.cpp|#include \"game/gamesession.hpp\"|platform/files.cpp: includes game/gamesession.hpp, a floor not below platform/"
  "sound/replace.cpp|#include \"skin/skinfile.hpp\"|sound/replace.cpp: includes skin/skinfile.hpp, a floor not below sound/"
  "game/discovery.cpp|#include \"cli/commands.hpp\"|game/discovery.cpp: includes cli/commands.hpp, a floor not below game/")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 planted)
  list(GET parts 2 expected)
  if(NOT EXISTS ${copy}/${file})
    message(FATAL_ERROR "no ${file} to plant an include in")
  endif()
  file(READ ${copy}/${file} original)
  file(WRITE ${copy}/${file} "${original}\n${planted}\n")
  run_check(rc out)
  file(WRITE ${copy}/${file} "${original}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed with '${planted}' planted in ${file}")
  endif()
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "with '${planted}' planted in ${file}, the check failed without saying\n  ${expected}\nIt said:\n${out}")
  endif()
endforeach()

# A new folder of sources must be given a floor before it passes.
file(WRITE ${copy}/stray/stray.cpp "#include \"platform/files.hpp\"\n")
run_check(rc out)
file(REMOVE_RECURSE ${copy}/stray)
string(FIND "${out}" "stray/ is on no floor" at)
if(rc EQUAL 0 OR at LESS 0)
  message(FATAL_ERROR "the check took a folder that is on no floor:\n${out}")
endif()

file(REMOVE_RECURSE ${copy})
list(LENGTH cases planted)
message(STATUS "the check passes the sources and fails each of ${planted} planted includes and a folder on no floor")
