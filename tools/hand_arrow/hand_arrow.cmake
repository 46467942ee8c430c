# The tutorial's pointing arrow picture, put into the generated content folder; the material
# content/UI/UI_hand_arrow uses it. Included from the top-level CMakeLists.txt after the test
# targets exist.
set(HAND_ARROW_DIR ${AERODROME_GENERATED_DIR}/UI/HandArrow)
add_executable(aerodrome-hand-arrow ${CMAKE_CURRENT_LIST_DIR}/hand_arrow.cpp)
target_include_directories(aerodrome-hand-arrow SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${HAND_ARROW_DIR}/GENERATED.txt
  COMMAND aerodrome-hand-arrow ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-hand-arrow
  COMMENT "Drawing the tutorial's pointing arrow")
add_custom_target(hand_arrow ALL DEPENDS ${HAND_ARROW_DIR}/GENERATED.txt)
add_dependencies(aerodrome_tests hand_arrow)
add_dependencies(aerodrome hand_arrow)
