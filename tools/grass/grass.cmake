# The grass texture of the flight scenes' ground, put into the generated content folder.
# Included from the top-level CMakeLists.txt after the test targets exist.
set(GRASS_TEXTURE ${AERODROME_GENERATED_DIR}/Terrain/Textures/Grass.png)
add_executable(aerodrome-grass ${CMAKE_CURRENT_LIST_DIR}/grass.cpp)
target_include_directories(aerodrome-grass SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${GRASS_TEXTURE}
  COMMAND aerodrome-grass ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-grass
  COMMENT "Drawing the grass texture")
add_custom_target(grass_texture ALL DEPENDS ${GRASS_TEXTURE})
add_dependencies(aerodrome_tests grass_texture)
add_dependencies(aerodrome grass_texture)
