# The controller glyph fonts (button discs with labels), put into the generated content folder.
# Included from the top-level CMakeLists.txt after the test targets exist.
set(GLYPH_FONT_DIR ${AERODROME_GENERATED_DIR}/INPUT/GlyphFonts)
set(GLYPH_FONTS "${GLYPH_FONT_DIR}/Xbox One.ttf" "${GLYPH_FONT_DIR}/NintendoSwitch.ttf"
  "${GLYPH_FONT_DIR}/Play Station 4.ttf")
add_executable(aerodrome-glyphs ${CMAKE_CURRENT_LIST_DIR}/glyphs.cpp)
add_custom_command(OUTPUT ${GLYPH_FONTS}
  COMMAND aerodrome-glyphs ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-glyphs
  COMMENT "Drawing the controller glyph fonts")
add_custom_target(glyph_fonts ALL DEPENDS ${GLYPH_FONTS})
add_dependencies(aerodrome_tests glyph_fonts)
add_dependencies(aerodrome glyph_fonts)
