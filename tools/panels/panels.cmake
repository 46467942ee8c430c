# Interface panel textures and the interface font, put into the generated content folder.
# Included from the top-level CMakeLists.txt after the test targets exist.
set(UI_PANEL_DIR ${AERODROME_GENERATED_DIR}/UI/Textures)
set(UI_PANELS ${UI_PANEL_DIR}/MUI_Button.png ${UI_PANEL_DIR}/MUI_ButtonPressed.png
  ${UI_PANEL_DIR}/MUI_ButtonDisabled.png ${UI_PANEL_DIR}/MUI_Window.png ${UI_PANEL_DIR}/MUI_White.png
  ${UI_PANEL_DIR}/MUI_CheckboxOff.png ${UI_PANEL_DIR}/MUI_CheckboxOn.png ${UI_PANEL_DIR}/MUI_CheckMark.png
  ${UI_PANEL_DIR}/MUI_SliderTrack.png ${UI_PANEL_DIR}/MUI_SliderTrackVertical.png ${UI_PANEL_DIR}/MUI_SliderKnob.png
  ${UI_PANEL_DIR}/MUI_ComboBox.png ${UI_PANEL_DIR}/MUI_ComboBoxOpen.png
  ${UI_PANEL_DIR}/MUI_Thumb.png
  ${UI_PANEL_DIR}/MUI_TextField.png ${UI_PANEL_DIR}/MUI_Key.png
  ${UI_PANEL_DIR}/MUI_Selection.png)
add_executable(aerodrome-panels ${CMAKE_CURRENT_LIST_DIR}/panels.cpp)
target_include_directories(aerodrome-panels SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${UI_PANELS}
  COMMAND aerodrome-panels ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-panels
  COMMENT "Drawing the interface panel textures")
add_custom_target(ui_panels ALL DEPENDS ${UI_PANELS})
# The interface font: a condensed bold face that keeps button labels short, copied from the
# system like the default font.
configure_file(/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
  ${AERODROME_GENERATED_DIR}/UI/Fonts/MUI_Font.ttf COPYONLY)
add_dependencies(aerodrome_tests ui_panels)
add_dependencies(aerodrome ui_panels)
