# Copies the files the program expects in its own folder (interface sounds, skins, help
# pages) from resources/ to the build folder, next to the executables.
foreach(dir snd skins)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  endif()
endforeach()
file(GLOB pages ${SRC}/help/*.html ${SRC}/help/*.css)
if(pages)
  file(COPY ${pages} DESTINATION ${DST})
endif()
