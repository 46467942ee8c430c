# The forest's tree atlases, put into the generated content folder.
# Included from the top-level CMakeLists.txt after the test targets exist.
set(TREE_ATLASES
  ${AERODROME_GENERATED_DIR}/MISSIONS/Textures/Trees_Broadleaf.png
  ${AERODROME_GENERATED_DIR}/MISSIONS/Textures/Trees_Palm.png
  ${AERODROME_GENERATED_DIR}/MISSIONS/Textures/Trees_Fir.png)
add_executable(aerodrome-trees ${CMAKE_CURRENT_LIST_DIR}/trees.cpp)
target_include_directories(aerodrome-trees SYSTEM PRIVATE /usr/include/stb)
add_custom_command(OUTPUT ${TREE_ATLASES}
  COMMAND aerodrome-trees ${AERODROME_GENERATED_DIR}
  DEPENDS aerodrome-trees
  COMMENT "Drawing the tree atlases")
add_custom_target(tree_atlases ALL DEPENDS ${TREE_ATLASES})
add_dependencies(aerodrome_tests tree_atlases)
add_dependencies(aerodrome tree_atlases)
