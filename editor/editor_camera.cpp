/*
 * Defines the component's reflection hook with an empty body.
 */
#include "editor/editor_camera.hpp"

ENG_REFLECT(EditorCamera) {}
