# Fails when a window reaches into another window's class: every window outside app/ talks to
# the main window through the game session (and the narrow interfaces in its own folder), never
# through app/mainform.hpp. The main window's own handlers that live beside their subsystem
# (*_gui.cpp) may include it; the windows themselves (*form.cpp, *form.hpp) may not.
#   cmake -DSOURCE_DIR=<project root> -P check_layers.cmake
file(GLOB_RECURSE windows RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*form.cpp ${SOURCE_DIR}/*form.hpp)
set(offenders)
foreach(window ${windows})
  if(window MATCHES "^(app|tests|build[^/]*)/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${window} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/mainform\\.hpp[\">]")
  if(includes)
    list(APPEND offenders ${window})
  endif()
endforeach()
if(NOT windows)
  message(FATAL_ERROR "no window sources found under ${SOURCE_DIR}")
endif()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "windows outside app/ that include app/mainform.hpp:\n  ${listed}")
endif()
