# The pictures the plane liveries are painted from (shape masks and decals), put into the
# generated content folder. Included from the top-level CMakeLists.txt after the test targets exist.
set(LIVERY_OUTPUTS ${AERODROME_GENERATED_DIR}/PLANE_TEXTURES/GENERATED.txt)
add_executable(aerodrome-liveries ${CMAKE_CURRENT_LIST_DIR}/liveries.cpp)
target_include_directories(aerodrome-liveries PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(aerodrome-liveries SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${LIVERY_OUTPUTS}
  COMMAND aerodrome-liveries ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-liveries
  COMMENT "Drawing the livery masks and decals")
add_custom_target(livery_pictures ALL DEPENDS ${LIVERY_OUTPUTS})
add_dependencies(aerodrome_tests livery_pictures)
add_dependencies(aerodrome livery_pictures)
add_dependencies(aerodrome_bench livery_pictures)
