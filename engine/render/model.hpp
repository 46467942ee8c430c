// Models: glTF 2.0 files (".glb", ".gltf") loaded as object templates with their meshes,
// materials and textures.
//
// A Model is a Template: one root object named after the file, holding the file's scene nodes
// as a tree with their names kept exactly ("rudder_1", "l_elevator", "mainBone") and their
// transforms. A node with a mesh gets a MeshFilter and a MeshRenderer with one "World/Lit"
// material per primitive (base colour factor as "_Color", base colour texture as "_MainTex").
// World::instantiate(*model) makes a live copy.
//
// glTF is right-handed; our world is left-handed. On import every position, normal and
// translation has its z negated, rotations (x, y, z, w) become (-x, -y, z, w), triangles have
// their winding flipped so their fronts stay outside, and texture v becomes 1 - v (glTF images
// start at the top, ours at the bottom).
//
// Content reaches one node's mesh with "<model path>#<node name>", e.g. "Models/dh2#Fuselage".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/res/template.hpp"

namespace eng {

class Material;
class Mesh;
class Resources;
class Texture2D;

// NOLINTNEXTLINE(bugprone-exception-escape): its constructor is the template's, which cannot throw.
class Model final : public Template {
 public:
  // One mesh per glTF mesh (in file order), one sub-mesh per primitive.
  [[nodiscard]] const std::vector<std::shared_ptr<Mesh>>& meshes() const { return meshes_; }
  // One material per glTF material, plus a plain white one last when a primitive has none.
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  // One texture per glTF image that could be decoded (null entries for the others).
  [[nodiscard]] const std::vector<std::shared_ptr<Texture2D>>& textures() const { return textures_; }
  // The mesh of the first node (depth first) with exactly that name, else of the first glTF
  // mesh with that name, else the same lookups ignoring case; nullptr when none matches.
  [[nodiscard]] std::shared_ptr<Mesh> meshOf(std::string_view nodeOrMeshName) const;

 private:
  friend class ModelLoader;
  std::vector<std::shared_ptr<Mesh>> meshes_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::shared_ptr<Texture2D>> textures_;
  // Node names in depth-first order with their glTF mesh index.
  std::vector<std::pair<std::string, int>> nodeMeshes_;
};

// Reads a model from file bytes. `path` names it in messages and becomes the template's path;
// its file name (without extension) names the root object. `baseDir` is where a ".gltf" file's
// external buffers and images are looked for; nothing outside it is read (empty: only embedded
// data). nullptr (with an error) when the bytes are not a usable glTF file; smaller faults
// (accessors outside their buffers, numbers that are not finite) are logged and skipped.
[[nodiscard]] std::shared_ptr<Model> loadModelFromMemory(std::string_view bytes, const std::string& path,
                                                         const std::string& baseDir = {});

// The mesh named by "<model path>#<node or mesh name>" ("Models/dh2#Fuselage"), loading the
// model through `resources`. nullptr, with an error, when the model or the name is missing.
[[nodiscard]] std::shared_ptr<Mesh> loadModelMesh(Resources& resources, std::string_view pathAndName);

// Registers the ".glb" / ".gltf" loader of Model resources (installTextServices calls it).
void registerModelLoader(Resources& resources);

}  // namespace eng
