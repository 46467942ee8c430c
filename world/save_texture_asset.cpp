/*
 * Registers the camera reference as the component's one reflected field.
 */
#include "world/save_texture_asset.hpp"

#include "engine/render/camera.hpp"

ENG_REFLECT(SaveTextureAsset) { t.field("cam", &SaveTextureAsset::cam); }
