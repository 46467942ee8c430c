# The on-screen stick's ring and knob pictures, put into the generated content folder; the
# materials under content/UI/VirtualJoystick use them. Included from the top-level
# CMakeLists.txt after the test targets exist.
set(STICK_PICTURES_DIR ${AERODROME_GENERATED_DIR}/UI/VirtualJoystick)
add_executable(aerodrome-stick-pictures ${CMAKE_CURRENT_LIST_DIR}/stick_pictures.cpp)
target_include_directories(aerodrome-stick-pictures SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${STICK_PICTURES_DIR}/GENERATED.txt
  COMMAND aerodrome-stick-pictures ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-stick-pictures
  COMMENT "Drawing the on-screen stick pictures")
add_custom_target(stick_pictures ALL DEPENDS ${STICK_PICTURES_DIR}/GENERATED.txt)
add_dependencies(aerodrome_tests stick_pictures)
add_dependencies(aerodrome stick_pictures)
