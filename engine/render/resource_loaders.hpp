// Registers the render module's resource kinds: materials (".mat.json"), images (".png",
// ".jpg", ".jpeg" as Texture2D, also reachable as Texture), shader sources (".vert", ".frag")
// and the built-in meshes ("builtin:quad" and friends). Internal to the render module.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

namespace eng {

class Material;
class Resources;
struct LoadContext;

void registerRenderLoaders(Resources& resources);

// Builds a material from the JSON of a ".mat.json" file; problems go to ctx. Null when the
// document is not an object.
[[nodiscard]] std::shared_ptr<Material> materialFromJson(const nlohmann::json& doc, LoadContext& ctx);

}  // namespace eng
