# The clouds' atlases and the cirrus mesh of the weather presets, put into the generated content
# folder. Included from the top-level CMakeLists.txt after the test targets exist.
set(CLOUD_OUTPUTS
  ${AERODROME_GENERATED_DIR}/WEATHER/Textures/Clouds_Close.png
  ${AERODROME_GENERATED_DIR}/WEATHER/Textures/Clouds_Distant.png
  ${AERODROME_GENERATED_DIR}/WEATHER/Textures/Cirrus.png
  ${AERODROME_GENERATED_DIR}/Models/Sky/Cirrus.glb)
add_executable(aerodrome-clouds ${CMAKE_CURRENT_LIST_DIR}/clouds.cpp)
target_include_directories(aerodrome-clouds PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(aerodrome-clouds SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${CLOUD_OUTPUTS}
  COMMAND aerodrome-clouds ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-clouds
  COMMENT "Drawing the clouds")
add_custom_target(cloud_pictures ALL DEPENDS ${CLOUD_OUTPUTS})
add_dependencies(aerodrome_tests cloud_pictures)
add_dependencies(aerodrome cloud_pictures)
