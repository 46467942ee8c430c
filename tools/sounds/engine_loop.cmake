# The planes' engine loop, written into the generated content folder as Sounds/Engine; the plane
# templates' AudioSource names it. Included from the top-level CMakeLists.txt after the test
# targets exist.
set(ENGINE_LOOP_DIR ${AERODROME_GENERATED_DIR}/Sounds/Engine)
add_executable(aerodrome-engine-loop ${CMAKE_CURRENT_LIST_DIR}/engine_loop.cpp)
target_include_directories(aerodrome-engine-loop PRIVATE ${CMAKE_SOURCE_DIR})
add_custom_command(OUTPUT ${ENGINE_LOOP_DIR}/GENERATED.txt
  COMMAND aerodrome-engine-loop ${ENGINE_LOOP_DIR}
  DEPENDS aerodrome-engine-loop
  COMMENT "Writing the engine loop")
add_custom_target(engine_loop ALL DEPENDS ${ENGINE_LOOP_DIR}/GENERATED.txt)
add_dependencies(aerodrome_tests engine_loop)
add_dependencies(aerodrome_bench engine_loop)
add_dependencies(aerodrome engine_loop)
