# The picture generator: paints every built-in picture and the bundled "Metal" skin.
# Not part of the normal build; the pictures it writes are committed.
#   cmake --build build --target make_pictures && build/make_pictures
add_executable(make_pictures EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/resources/gen/pictures.cpp)
target_link_libraries(make_pictures PRIVATE Qt6::Gui)
target_compile_definitions(make_pictures PRIVATE
  YOWLPAD_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
