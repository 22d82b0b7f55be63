# Copies the files the program expects in its own folder (interface sounds, skins, help
# pages) from resources/ to the build folder, next to the executables. The built-in look's
# own skin folder, skins/default, is written by the default_skin tool (resources/gen).
foreach(dir snd skins)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  endif()
endforeach()
file(GLOB pages ${SRC}/help/*.html ${SRC}/help/*.css)
if(pages)
  file(COPY ${pages} DESTINATION ${DST})
endif()
# A fresh program folder starts on the built-in look, so the skin selector opens on it; a
# choice the user made since is kept.
if(NOT EXISTS ${DST}/currentskin.cfg)
  file(COPY ${SRC}/desktop/currentskin.cfg DESTINATION ${DST})
endif()
