# The road and railway strip textures of every climate's material set and the bridges' span
# models, put into the generated content folder. Included from the top-level CMakeLists.txt after
# the test targets exist.
set(ROAD_OUTPUTS)
foreach(set England Europe Pacific Winter Africa)
  list(APPEND ROAD_OUTPUTS
    ${AERODROME_GENERATED_DIR}/ROADS/Textures/${set}_Road.png
    ${AERODROME_GENERATED_DIR}/ROADS/Textures/${set}_Rail.png)
endforeach()
list(APPEND ROAD_OUTPUTS
  ${AERODROME_GENERATED_DIR}/Models/Bridges/Bridge_stone_road.glb
  ${AERODROME_GENERATED_DIR}/Models/Bridges/Bridge_steel_train.glb)
add_executable(aerodrome-roads ${CMAKE_CURRENT_LIST_DIR}/roads.cpp)
target_include_directories(aerodrome-roads PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(aerodrome-roads SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${ROAD_OUTPUTS}
  COMMAND aerodrome-roads ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-roads
  COMMENT "Drawing the roads and building the bridges")
add_custom_target(road_content ALL DEPENDS ${ROAD_OUTPUTS})
add_dependencies(aerodrome_tests road_content)
add_dependencies(aerodrome road_content)
