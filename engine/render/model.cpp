/*
 * Turns glTF documents, text or binary, into a Model: textures, materials, meshes and a tree of
 * inert scene objects. The loader registered with Resources hands the bytes to ModelLoader::load,
 * which parses them, collecting textures on the way, and then builds materials, meshes and nodes
 * in that order, since each step looks up the results of the one before by index. Accessor data
 * passes through bounds-checked readers, because sizes and indices in the document may be
 * anything. Geometry and transforms are mirrored in z on the way in. Broken parts are mostly
 * logged and left out, so one bad primitive or image does not cost the model. Single meshes are
 * found later by node or mesh name.
 */
#include "engine/render/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/reflect.hpp"

// After our own headers, so the JSON library it shares with us is already included normally.
#include <tiny_gltf.h>

namespace eng {

namespace gltf = tinygltf;

namespace {

// Cuts at the first dot of the last path part, not the last dot: "Models/car.v2.glb" gives "car".
// Both kinds of slash count as separators.
std::string stemOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Decodes embedded and external images into textures as the glTF reader meets them.
bool decodeImage(gltf::Image* image, const int imageIndex, std::string*, std::string* warn, int, int,
                 const unsigned char* bytes, int size, void* user) {
  // The vector that load() registers with the image loader. Slots are addressed by glTF image
  // index, so buildMaterials can look a texture up by its source number.
  auto& textures = *static_cast<std::vector<std::shared_ptr<Texture2D>>*>(user);
  if (imageIndex < 0) return true;
  if (textures.size() <= static_cast<std::size_t>(imageIndex))
    textures.resize(static_cast<std::size_t>(imageIndex) + 1);
  auto tex = std::make_shared<Texture2D>(1, 1);
  tex->name = image->name.empty() ? "image" + std::to_string(imageIndex) : image->name;
  if (!tex->loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)))) {
    // A broken image must not cost the whole model: the material draws untextured.
    if (warn) *warn += "image " + std::to_string(imageIndex) + " could not be decoded\n";
    // Returning true lets parsing go on. The slot stays null, which buildMaterials checks before
    // it uses a texture.
    return true;
  }
  textures[static_cast<std::size_t>(imageIndex)] = std::move(tex);
  return true;
}

// External buffers and images are read only from inside the model's own folder: the file names
// them, and a name like "/etc/passwd" or "../../x" must not reach outside it. Without a folder
// nothing outside the file is read at all. Names are taken as written (no "~" or variable
// expansion), and nothing is ever written.
struct ModelFolder {
  std::filesystem::path root;  // canonical; empty: embedded data only
};

// Resolves a name to a regular file under the model's folder, or nothing. Symbolic links and ".."
// are resolved before the comparison, so a link that leads out of the folder is judged by where it
// ends up.
std::optional<std::filesystem::path> insideFolder(const std::string& file, void* user) {
  const std::filesystem::path& root = static_cast<const ModelFolder*>(user)->root;
  if (root.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
  if (ec) return std::nullopt;
  // Paths are compared part by part, not as text. With the root "/data/car", "/data/car/a.bin"
  // matches the whole root, while "/data/car2/a.bin" stops at "car2" and is refused although the
  // strings share a prefix. Both sides have to be canonical for this to work.
  const auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  if (r != root.end() || !std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

// The callbacks are lambdas without captures, so the folder reaches them only through user_data.
// It is kept as a pointer: the ModelFolder must outlive every use of the reader.
gltf::FsCallbacks folderCallbacks(ModelFolder& folder) {
  gltf::FsCallbacks fs{};
  fs.FileExists = [](const std::string& file, void* user) { return insideFolder(file, user).has_value(); };
  fs.ExpandFilePath = [](const std::string& file, void*) { return file; };
  fs.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    const auto p = insideFolder(file, user);
    std::ifstream in;
    if (p) in.open(*p, std::ios::binary);
    if (!in) {
      if (err) *err += "\"" + file + "\" is not a file in the model's folder\n";
      return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  };
  fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
  };
  fs.user_data = &folder;
  return fs;
}

// One component of an accessor element, as a float (normalised integers map to 0..1 / -1..1).
float readComponent(const unsigned char* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      std::int8_t v;
      std::memcpy(&v, p, 1);
      // The signed range has one more negative value than positive ones: -128 / 127 is about
      // -1.008, so it is clamped to -1. The 16-bit case below does the same for -32768.
      return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      std::uint8_t v = *p;
      return normalized ? v / 255.0f : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return normalized ? v / 65535.0f : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      // The normalised flag is ignored here, and values above 2^24 may be rounded. That is why
      // readIndices does not go through this function for ordinary index lists.
      return static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return 0.0f;
  }
}

// Callers let only the three unsigned types through, so the default case stands for 32-bit
// indices.
std::uint32_t readIndex(const unsigned char* p, int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// The bytes of `count` elements of `elementSize` bytes at `stride` in a buffer view, or null
// when they do not fit inside it.
const unsigned char* viewBytes(const gltf::Model& m, int viewIndex, std::size_t offset, std::size_t count,
                               std::size_t elementSize, std::size_t stride) {
  if (viewIndex < 0 || viewIndex >= static_cast<int>(m.bufferViews.size())) return nullptr;
  const gltf::BufferView& view = m.bufferViews[static_cast<std::size_t>(viewIndex)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return nullptr;
  const auto& data = m.buffers[static_cast<std::size_t>(view.buffer)].data;
  // Every size here is the file's and may be anything: no sum or product may wrap.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return nullptr;
  if (count == 0) return data.data();
  if (offset > view.byteLength || elementSize > view.byteLength - offset) return nullptr;
  // The last element needs only its own bytes, not a whole stride. For a view of 40 bytes, offset
  // 4, element size 12 and stride 12, (40 - 4 - 12) / 12 = 2, so count may be at most 3; the third
  // element ends at 4 + 24 + 12 = 40. A stride of 0 is refused before the division.
  if (stride == 0 || count - 1 > (view.byteLength - offset - elementSize) / stride) return nullptr;
  return data.data() + view.byteOffset + offset;
}

// An accessor without a buffer view is all zeros (sparse values aside), so its count is not
// bounded by any data: beyond this many elements it is refused rather than allocated.
constexpr std::size_t kMaxViewlessElements = std::size_t{1} << 24;

// Accessor numbers that are not finite (NaN and infinities, which any float in the file may
// be) become 0: a position or normal like that would poison bounds, culling and collision.
std::size_t zeroNonFinite(std::vector<float>& v) {
  std::size_t n = 0;
  for (float& x : v)
    if (!std::isfinite(x)) {
      x = 0.0f;
      ++n;
    }
  return n;
}

// Bytes from one element to the next in a buffer view: its stride, or tightly packed.
std::size_t strideOf(const gltf::Model& m, int viewIndex, std::size_t elementSize) {
  // A bad view index gives the packed size rather than an error; viewBytes refuses the same index
  // afterwards.
  if (viewIndex < 0 || viewIndex >= static_cast<int>(m.bufferViews.size())) return elementSize;
  const std::size_t stride = m.bufferViews[static_cast<std::size_t>(viewIndex)].byteStride;
  return stride ? stride : elementSize;
}

// Reads an accessor as `count` elements of `components` floats each. False when it is broken
// (out of the buffer, wrong shape); the reason goes to `why`.
bool readFloats(const gltf::Model& m, int index, int components, std::vector<float>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    why = "accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const gltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  const int have = gltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  const int csize = gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  if (have <= 0 || csize <= 0) {
    why = "accessor " + std::to_string(index) + " has an unknown element type";
    return false;
  }
  // The accessor's shape may differ from the one asked for. Reading a VEC4 as 3 components ignores
  // the fourth, and reading a VEC2 as 3 leaves the third at the 0 set by the assign below.
  const int take = std::min(have, components);
  const std::size_t elementSize = static_cast<std::size_t>(have) * static_cast<std::size_t>(csize);
  // The elements must be in the file before room is made for them.
  const unsigned char* p = nullptr;
  const std::size_t stride = strideOf(m, a.bufferView, elementSize);
  if (a.bufferView >= 0) {
    p = viewBytes(m, a.bufferView, a.byteOffset, a.count, elementSize, stride);
    if (!p) {
      why = "accessor " + std::to_string(index) + " reaches past its buffer";
      return false;
    }
  } else if (a.count > kMaxViewlessElements) {
    why = "accessor " + std::to_string(index) + " has no data for its " + std::to_string(a.count) + " elements";
    return false;
  }
  out.assign(a.count * static_cast<std::size_t>(components), 0.0f);
  if (p) {
    for (std::size_t i = 0; i < a.count; ++i)
      for (int c = 0; c < take; ++c)
        out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
            readComponent(p + i * stride + static_cast<std::size_t>(c * csize), a.componentType, a.normalized);
  }
  if (a.sparse.isSparse) {
    // The sparse count is signed, so a negative one is taken as 0 before it becomes an unsigned
    // size.
    const auto n = static_cast<std::size_t>(std::max(0, a.sparse.count));
    const int itype = a.sparse.indices.componentType;
    if (itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      why = "sparse accessor " + std::to_string(index) + " has indices that are not unsigned integers";
      return false;
    }
    const auto isize = static_cast<std::size_t>(gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(itype)));
    const unsigned char* ip = viewBytes(m, a.sparse.indices.bufferView,
                                        static_cast<std::size_t>(a.sparse.indices.byteOffset), n, isize, isize);
    // Sparse values have the accessor's own element type and lie tightly packed, so the element
    // size serves as the stride, unlike in the base data.
    const unsigned char* vp =
        viewBytes(m, a.sparse.values.bufferView, static_cast<std::size_t>(a.sparse.values.byteOffset), n, elementSize,
                  elementSize);
    if (!ip || !vp) {
      why = "sparse accessor " + std::to_string(index) + " reaches past its buffer";
      return false;
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t i = readIndex(ip + k * isize, itype);
      // An override for an element beyond the accessor would write past `out`; it is passed over
      // and the others still apply.
      if (i >= a.count) continue;
      for (int c = 0; c < take; ++c)
        out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
            readComponent(vp + k * elementSize + static_cast<std::size_t>(c * csize), a.componentType, a.normalized);
    }
  }
  return true;
}

// Delivers the indices just as the file gives them, without comparing them with a vertex count.
// buildMesh does that once it has triangles.
bool readIndices(const gltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& why) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
    why = "index accessor " + std::to_string(index) + " does not exist";
    return false;
  }
  const gltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
  const int t = a.componentType;
  if (a.type != TINYGLTF_TYPE_SCALAR ||
      (t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
       t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
    why = "index accessor " + std::to_string(index) + " is not a list of unsigned integers";
    return false;
  }
  // Indices are whole numbers up to 2^32, which floats cannot hold exactly: read them directly.
  const auto size = static_cast<std::size_t>(gltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(t)));
  const unsigned char* p = nullptr;
  const std::size_t stride = strideOf(m, a.bufferView, size);
  if (a.bufferView >= 0) {
    p = viewBytes(m, a.bufferView, a.byteOffset, a.count, size, stride);
    if (!p) {
      why = "index accessor " + std::to_string(index) + " reaches past its buffer";
      return false;
    }
  } else if (a.count > kMaxViewlessElements) {
    why = "index accessor " + std::to_string(index) + " has no data for its " + std::to_string(a.count) + " elements";
    return false;
  }
  out.assign(a.count, 0);
  if (p)
    for (std::size_t i = 0; i < a.count; ++i) out[i] = readIndex(p + i * stride, t);
  if (a.sparse.isSparse) {
    std::vector<float> unused;
    std::string w;
    // Sparse index lists are vanishingly rare; they go through the float path (exact below 2^24).
    if (!readFloats(m, index, 1, unused, w)) {
      why = w;
      return false;
    }
    // The file's numbers may be anything; the index check after this catches what is out of range.
    for (std::size_t i = 0; i < a.count; ++i) out[i] = saturatingTrunc<std::uint32_t>(unused[i]);
  }
  return true;
}

// Element r, c (row, column) of a column-major glTF matrix.
double at(const std::vector<double>& m, int r, int c) {
  return m[static_cast<std::size_t>(c) * 4 + static_cast<std::size_t>(r)];
}

}  // namespace

// Builds a Model from a parsed glTF document. Friend of the scene and template classes: it
// makes inert objects the way the content reader does.
class ModelLoader {
 public:
  // Returns null when the document cannot be parsed. `doc` and `folder` are locals that the loader
  // and the reader refer to, so both have to stay alive until the build is done.
  static std::shared_ptr<Model> load(std::string_view bytes, const std::string& path, const std::string& baseDir) {
    gltf::TinyGLTF reader;
    gltf::Model doc;
    std::vector<std::shared_ptr<Texture2D>> images;
    reader.SetImageLoader(&decodeImage, &images);
    ModelFolder folder;
    if (!baseDir.empty()) {
      std::error_code ec;
      folder.root = std::filesystem::weakly_canonical(baseDir, ec);
      // If the folder cannot be resolved, the root goes back to empty, which means embedded data
      // only, instead of staying half resolved.
      if (ec) folder.root.clear();
    }
    reader.SetFsCallbacks(folderCallbacks(folder));
    std::string err, warn;
    bool ok = false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned int>(bytes.size());
    // The first four bytes decide between binary and text, not the extension, so a file with the
    // wrong one of the two extensions still goes to the matching parser.
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "glTF")
      ok = reader.LoadBinaryFromMemory(&doc, &err, &warn, data, size, baseDir);
    else
      ok = reader.LoadASCIIFromString(&doc, &err, &warn, bytes.data(), size, baseDir);
    if (!warn.empty()) log::warn("Model \"{}\": {}", path, trimmed(warn));
    if (!ok) {
      log::error("Model \"{}\" could not be read: {}", path, trimmed(err.empty() ? "not a glTF file" : err));
      return nullptr;
    }
    // Decoding grows the list only as far as the highest image it succeeded with. Padding it with
    // nulls gives each image of the document a slot.
    images.resize(doc.images.size());
    ModelLoader loader(doc, path);
    // Textures have to be in the model before build(), since buildMaterials takes them from there.
    loader.model_->textures_ = std::move(images);
    loader.build();
    return loader.model_;
  }

 private:
  ModelLoader(const gltf::Model& doc, const std::string& path) : doc_(doc), path_(path) {
    model_ = std::make_shared<Model>();
    model_->path_ = path;
  }

  static std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // Materials come first because buildMesh resolves material numbers, and meshes come before nodes
  // because buildNode attaches both meshes and their material lists.
  void build() {
    buildMaterials();
    for (std::size_t i = 0; i < doc_.meshes.size(); ++i) model_->meshes_.push_back(buildMesh(static_cast<int>(i)));

    // One extra root named after the file holds all top nodes, so a scene with several of them
    // still gives a single tree.
    auto* root = new SceneObject(stemOf(path_));
    model_->roots_.push_back(root);
    std::vector<int> top;
    if (!doc_.scenes.empty()) {
      // A missing or out-of-range default scene falls back to scene 0. Only the nodes of the
      // chosen scene, and those below them, are built.
      const int s =
          doc_.defaultScene >= 0 && doc_.defaultScene < static_cast<int>(doc_.scenes.size()) ? doc_.defaultScene : 0;
      top = doc_.scenes[static_cast<std::size_t>(s)].nodes;
    } else {
      // No scene: every node that is nobody's child is a root.
      std::vector<bool> isChild(doc_.nodes.size(), false);
      for (const auto& n : doc_.nodes)
        for (int c : n.children)
          if (c >= 0 && c < static_cast<int>(isChild.size())) isChild[static_cast<std::size_t>(c)] = true;
      for (std::size_t i = 0; i < doc_.nodes.size(); ++i)
        if (!isChild[i]) top.push_back(static_cast<int>(i));
    }
    // Shared by all top nodes, so a node reached from two of them is also built just once.
    std::unordered_set<int> visited;
    for (int n : top) buildNode(n, *root, visited);
  }

  // Makes one material for each glTF material, in the same order, so a primitive's material number
  // is directly an index into materials_. Anything skipped here would shift all the numbers after
  // it.
  void buildMaterials() {
    auto& textures = model_->textures_;
    for (std::size_t i = 0; i < doc_.materials.size(); ++i) {
      const gltf::Material& src = doc_.materials[i];
      auto m = std::make_shared<Material>("World/Lit");
      m->name = src.name.empty() ? "material" + std::to_string(i) : src.name;
      const auto& f = src.pbrMetallicRoughness.baseColorFactor;
      // The factor counts only with exactly four numbers; otherwise the material keeps the colour
      // it was made with.
      if (f.size() == 4)
        m->setColor(Color{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                          static_cast<float>(f[3])});
      const int t = src.pbrMetallicRoughness.baseColorTexture.index;
      if (t >= 0 && t < static_cast<int>(doc_.textures.size())) {
        const gltf::Texture& tex = doc_.textures[static_cast<std::size_t>(t)];
        // A material names a texture, which in turn names an image. The image number can be out of
        // range, or its slot null after a failed decode; both end in the warning below and a
        // material without a texture.
        if (tex.source >= 0 && tex.source < static_cast<int>(textures.size()) &&
            textures[static_cast<std::size_t>(tex.source)]) {
          auto& image = textures[static_cast<std::size_t>(tex.source)];
          if (tex.sampler >= 0 && tex.sampler < static_cast<int>(doc_.samplers.size())) {
            const gltf::Sampler& s = doc_.samplers[static_cast<std::size_t>(tex.sampler)];
            if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) image->filter = FilterMode::Point;
            // There is one wrap setting for both directions, so clamping is chosen only when s and
            // t both ask for it. Other combinations leave the texture's setting alone.
            if (s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE && s.wrapT == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE)
              image->wrap = WrapMode::Clamp;
          }
          m->setMainTexture(image);
        } else {
          log::warn("Model \"{}\": material \"{}\" names a texture that could not be loaded", path_, m->name);
        }
      }
      model_->materials_.push_back(std::move(m));
    }
  }

  // The plain material of primitives that name none (made once, kept last in the list).
  std::shared_ptr<Material> defaultMaterial() {
    // Created on first use, so a model whose primitives all name a valid material does not get an
    // extra one. It must not be called before buildMaterials has finished, or it would take the
    // place of material 0.
    if (!default_) {
      default_ = std::make_shared<Material>("World/Lit");
      default_->name = "Default";
      default_->setColor(Color::white());
      model_->materials_.push_back(default_);
    }
    return default_;
  }

  // Joins all usable primitives of a glTF mesh into one vertex list, with a submesh for each. The
  // attribute arrays stay parallel to `positions`: a primitive that lacks an attribute adds
  // defaults for its vertices. `lists` and `materials` grow together, so submesh i uses material
  // i, and a skipped primitive adds to neither.
  std::shared_ptr<Mesh> buildMesh(int index) {
    const gltf::Mesh& src = doc_.meshes[static_cast<std::size_t>(index)];
    auto mesh = std::make_shared<Mesh>(src.name.empty() ? "mesh" + std::to_string(index) : src.name);
    std::vector<Vec3> positions, normals;
    std::vector<Vec4> tangents;
    std::vector<Vec2> uv, uv2;
    std::vector<Color> colors;
    std::vector<std::vector<std::uint32_t>> lists;
    std::vector<std::shared_ptr<Material>> materials;
    bool anyNormals = false, anyTangents = false, anyUv = false, anyUv2 = false, anyColors = false;
    std::vector<std::pair<std::size_t, std::size_t>> withoutNormals;  // vertex ranges to compute

    for (std::size_t p = 0; p < src.primitives.size(); ++p) {
      const gltf::Primitive& prim = src.primitives[p];
      const std::string where = "mesh \"" + mesh->name + "\" primitive " + std::to_string(p);
      // A negative mode means that none was given, and glTF's default is triangles.
      const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
      if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
          mode != TINYGLTF_MODE_TRIANGLE_FAN) {
        log::warn("Model \"{}\": {} draws points or lines; skipped", path_, where);
        continue;
      }
      auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
      };
      std::string why;
      std::vector<float> pos;
      if (attr("POSITION") < 0 || !readFloats(doc_, attr("POSITION"), 3, pos, why)) {
        log::warn("Model \"{}\": {} has no usable positions{}{}; skipped", path_, where, why.empty() ? "" : ": ", why);
        continue;
      }
      if (const std::size_t bad = zeroNonFinite(pos))
        log::warn("Model \"{}\": {}: {} POSITION numbers are not finite; read as 0", path_, where, bad);
      const std::size_t n = pos.size() / 3;
      std::vector<std::uint32_t> idx;
      if (prim.indices >= 0) {
        if (!readIndices(doc_, prim.indices, idx, why)) {
          log::warn("Model \"{}\": {}: {}; skipped", path_, where, why);
          continue;
        }
      } else {
        // Without an index list the vertices are used in order: 0, 1, 2 and so on.
        idx.resize(n);
        for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
      }
      std::vector<std::uint32_t> tris = toTriangles(idx, mode);
      // Drop triangles that point past the vertex list rather than the whole primitive.
      std::size_t dropped = 0;
      std::vector<std::uint32_t> list;
      list.reserve(tris.size());
      // Must be read before this primitive's vertices are appended. If the first primitive has 24
      // vertices, the second gets base 24 and its index 3 becomes 27.
      const auto base = static_cast<std::uint32_t>(positions.size());
      for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        // The comparison uses the primitive's own numbering, before base is added. Done
        // afterwards, a bad index could land on a vertex of another primitive and go unnoticed.
        if (tris[t] >= n || tris[t + 1] >= n || tris[t + 2] >= n) {
          ++dropped;
          continue;
        }
        // Mirroring z turns every triangle inside out; swapping two corners turns it back.
        list.insert(list.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
      }
      if (dropped) log::warn("Model \"{}\": {}: {} triangles name missing vertices; dropped", path_, where, dropped);

      for (std::size_t i = 0; i < n; ++i) positions.push_back({pos[i * 3], pos[i * 3 + 1], -pos[i * 3 + 2]});

      std::vector<float> a;
      // Reads one attribute and calls `add` or `addDefault` once per vertex. An attribute whose
      // count differs from the number of positions is treated as missing, as its values could not
      // be matched to vertices. `any` stays set once a primitive has supplied the attribute, and
      // decides later whether optional arrays reach the mesh at all.
      auto fill = [&](const char* name, int components, bool& any, auto&& add, auto&& addDefault) {
        const bool have =
            attr(name) >= 0 && readFloats(doc_, attr(name), components, a, why) && a.size() == n * components;
        if (attr(name) >= 0 && !have)
          log::warn("Model \"{}\": {}: {} unusable ({}); left out", path_, where, name, why);
        if (const std::size_t bad = have ? zeroNonFinite(a) : 0)
          log::warn("Model \"{}\": {}: {} {} numbers are not finite; read as 0", path_, where, bad, name);
        for (std::size_t i = 0; i < n; ++i) {
          if (have)
            add(&a[i * static_cast<std::size_t>(components)]);
          else
            addDefault();
        }
        any = any || have;
        return have;
      };
      const bool hasNormals = fill(
          "NORMAL", 3, anyNormals,
          [&](const float* v) {
            normals.push_back({v[0], v[1], -v[2]});
          },
          [&] { normals.push_back({}); });
      // A half-open range of the joined vertex list, here base up to but not including base + n.
      // Its placeholder normals are replaced once the vertices are in the mesh.
      if (!hasNormals) withoutNormals.emplace_back(base, base + n);
      fill(
          "TANGENT", 4, anyTangents,
          [&](const float* v) {
            tangents.push_back({v[0], v[1], -v[2], v[3]});
          },
          [&] { tangents.push_back({}); });
      fill(
          "TEXCOORD_0", 2, anyUv,
          [&](const float* v) {
            // glTF counts v downwards from the top of the image; here it is turned round, so 0.25
            // becomes 0.75.
            uv.push_back({v[0], 1.0f - v[1]});
          },
          [&] { uv.push_back({}); });
      fill(
          "TEXCOORD_1", 2, anyUv2,
          [&](const float* v) {
            uv2.push_back({v[0], 1.0f - v[1]});
          },
          [&] { uv2.push_back({}); });
      // Colours may be RGB or RGBA; RGB reads alpha 1.
      const int colorAccessor = attr("COLOR_0");
      // readFloats fills absent components with 0, so asking for four from an RGB accessor would
      // give alpha 0. Three are requested instead, and alpha 1 is added below.
      const int colorComponents =
          colorAccessor >= 0 && colorAccessor < static_cast<int>(doc_.accessors.size()) &&
                  doc_.accessors[static_cast<std::size_t>(colorAccessor)].type == TINYGLTF_TYPE_VEC3
              ? 3
              : 4;
      fill(
          "COLOR_0", colorComponents, anyColors,
          [&](const float* v) {
            colors.push_back({v[0], v[1], v[2], colorComponents == 4 ? v[3] : 1.0f});
          },
          [&] { colors.push_back(Color::white()); });

      lists.push_back(std::move(list));
      const int mi = prim.material;
      // materials_ may be one longer than the document's list once the default exists. With two
      // glTF materials and the default there are three entries, but a primitive that names
      // material 2 is still out of the document's range and gets the default.
      materials.push_back(mi >= 0 && mi < static_cast<int>(model_->materials_.size()) &&
                                  mi < static_cast<int>(doc_.materials.size())
                              ? model_->materials_[static_cast<std::size_t>(mi)]
                              : defaultMaterial());
    }

    mesh->setVertices(std::move(positions));
    // Placed between two steps on purpose: it reads the vertices from the mesh, so they must be
    // set, and it reads `lists`, which setIndices empties by moving further down.
    computeMissingNormals(*mesh, lists, normals, withoutNormals);
    mesh->setNormals(std::move(normals));
    if (anyTangents) mesh->setTangents(std::move(tangents));
    if (anyUv) mesh->setUv(std::move(uv));
    if (anyUv2) mesh->setUv2(std::move(uv2));
    if (anyColors) mesh->setColors(std::move(colors));
    // At least one submesh even when every primitive was skipped; it then gets no indices here.
    mesh->setSubMeshCount(std::max<int>(1, static_cast<int>(lists.size())));
    for (std::size_t i = 0; i < lists.size(); ++i) mesh->setIndices(std::move(lists[i]), static_cast<int>(i));
    // buildMesh runs once per mesh in document order, so this entry lands at the mesh's own index,
    // where buildNode looks for it.
    meshMaterials_.push_back(std::move(materials));
    return mesh;
  }

  // Keeps the winding of the source; the caller turns it round for the mirrored z. Fewer than
  // three indices give no triangles from a strip or fan.
  static std::vector<std::uint32_t> toTriangles(const std::vector<std::uint32_t>& idx, int mode) {
    if (mode == TINYGLTF_MODE_TRIANGLES) return idx;
    std::vector<std::uint32_t> out;
    // Each step adds one triangle. Indices 0, 1, 2, 3 as a strip give (0, 1, 2) and (2, 1, 3); as
    // a fan they give (0, 1, 2) and (0, 2, 3), with the first index kept as the shared corner.
    for (std::size_t i = 0; i + 2 < idx.size(); ++i) {
      if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // Every second triangle of a strip runs the other way round; reorder it to match.
        if (i % 2 == 0)
          out.insert(out.end(), {idx[i], idx[i + 1], idx[i + 2]});
        else
          out.insert(out.end(), {idx[i + 1], idx[i], idx[i + 2]});
      } else {
        out.insert(out.end(), {idx[0], idx[i + 1], idx[i + 2]});
      }
    }
    return out;
  }

  // Primitives without normals get smooth ones from their (already converted) triangles, the
  // same sum of face normals Mesh::recalculateNormals uses.
  static void computeMissingNormals(const Mesh& mesh, const std::vector<std::vector<std::uint32_t>>& lists,
                                    std::vector<Vec3>& normals,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    if (ranges.empty()) return;
    const auto& v = mesh.vertices();
    auto inRange = [&](std::uint32_t i) {
      for (auto& [b, e] : ranges)
        if (i >= b && i < e) return true;
      return false;
    };
    for (const auto& list : lists) {
      for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
        const std::uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
        // One corner is enough to test, as the three corners of a triangle come from the same
        // primitive and so from the same range. Triangles with normals from the file are left
        // untouched.
        if (!inRange(a)) continue;
        // The cross product is not normalised: its length is twice the triangle's area, so large
        // faces weigh more in the sum. Vertices are joined by index only, and two at the same
        // position with different indices keep separate normals.
        const Vec3 f = Vec3::cross(v[b] - v[a], v[c] - v[a]);
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
      }
    }
    for (auto& [b, e] : ranges)
      for (std::size_t i = b; i < e; ++i) normals[i] = normals[i].normalized();
  }

  // Builds a node and everything below it, depth first. An index outside the node list is ignored.
  void buildNode(int index, SceneObject& parent, std::unordered_set<int>& visited) {
    if (index < 0 || index >= static_cast<int>(doc_.nodes.size())) return;
    // The node is marked before its children are visited. With 0 naming 1 as child and 1 naming 0,
    // the second visit to 0 stops here instead of recursing without end.
    if (!visited.insert(index).second) {
      log::warn("Model \"{}\": node {} appears twice in the hierarchy; the second use is skipped", path_, index);
      return;
    }
    const gltf::Node& n = doc_.nodes[static_cast<std::size_t>(index)];
    auto* o = new SceneObject(n.name.empty() ? "node" + std::to_string(index) : n.name);
    o->transform().setParent(&parent.transform(), false);
    applyTransform(n, o->transform());
    // Recorded for nodes without a mesh too, and with the raw number from the file, so meshOf has
    // to check the range again.
    model_->nodeMeshes_.emplace_back(o->name(), n.mesh);
    if (n.mesh >= 0 && n.mesh < static_cast<int>(model_->meshes_.size())) {
      auto* filter = o->addComponent<MeshFilter>();
      filter->mesh = model_->meshes_[static_cast<std::size_t>(n.mesh)];
      auto* renderer = o->addComponent<MeshRenderer>();
      // The list has one material per submesh, in submesh order. Nodes that use the same glTF mesh
      // share the Mesh and these materials.
      renderer->setSharedMaterials(meshMaterials_[static_cast<std::size_t>(n.mesh)]);
    }
    for (int c : n.children) buildNode(c, *o, visited);
  }

  // A usable matrix wins and ends the method. If it is missing or unusable, translation, rotation
  // and scale are applied, each by itself, so one bad part does not affect the other two.
  void applyTransform(const gltf::Node& n, Transform& t) const {
    // A part of the transform with a number a float cannot hold (or NaN) is left at its default.
    const auto usable = [&](const std::vector<double>& v, const char* part) {
      // glTF numbers are parsed as doubles, and a finite one such as 1e300 is still outside the
      // range of float, so finiteness alone is not enough.
      for (double x : v)
        if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(std::numeric_limits<float>::max())) {
          log::warn("Model \"{}\": node \"{}\" has a {} that is not finite; left out", path_, n.name, part);
          return false;
        }
      return true;
    };
    if (n.matrix.size() == 16 && usable(n.matrix, "matrix")) {
      // Mirror the matrix into our frame (S M S with S = diag(1, 1, -1)), then split it.
      auto e = [&](int r, int c) {
        // The sign changes where exactly one of row and column is 2. The z translation e(2, 3) is
        // negated, while e(2, 2) is negated twice and stays as it is.
        const double s = (r == 2 ? -1.0 : 1.0) * (c == 2 ? -1.0 : 1.0);
        return static_cast<float>(at(n.matrix, r, c) * s);
      };
      Vec3 cols[3];
      for (int c = 0; c < 3; ++c) cols[c] = Vec3{e(0, c), e(1, c), e(2, c)};
      Vec3 scale{cols[0].length(), cols[1].length(), cols[2].length()};
      // Lengths are positive and lose a reflection, which shows as a negative determinant. Columns
      // (-2, 0, 0), (0, 1, 0), (0, 0, 1) give lengths 2, 1, 1 and determinant -2, so scale.x
      // becomes -2 and `right` comes out as (1, 0, 0). Without the sign change the axes would not
      // form a rotation.
      if (Vec3::dot(Vec3::cross(cols[0], cols[1]), cols[2]) < 0) scale.x = -scale.x;  // a mirrored node
      // A column of zero length has no direction and would divide by zero, so each axis has a
      // substitute. The forward one is derived from the other two to stay perpendicular to them.
      const Vec3 right = scale.x != 0 ? cols[0] / scale.x : Vec3::right();
      const Vec3 up = scale.y != 0 ? cols[1] / scale.y : Vec3::up();
      const Vec3 fwd = scale.z != 0 ? cols[2] / scale.z : Vec3::cross(right, up);
      t.setLocalPosition(Vec3{e(0, 3), e(1, 3), e(2, 3)});
      t.setLocalRotation(Quat::lookRotation(fwd, up));
      t.setLocalScale(scale);
      return;
    }
    if (n.translation.size() == 3 && usable(n.translation, "translation"))
      t.setLocalPosition(Vec3{static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                              -static_cast<float>(n.translation[2])});
    // Mirroring z reverses turns about x and y but not about z, hence the signs: a quarter turn
    // about y, roughly (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
    if (n.rotation.size() == 4 && usable(n.rotation, "rotation"))
      t.setLocalRotation(Quat{-static_cast<float>(n.rotation[0]), -static_cast<float>(n.rotation[1]),
                              static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])});
    // Scale needs no change of sign: mirroring before and after a scale along the axes cancels
    // out.
    if (n.scale.size() == 3 && usable(n.scale, "scale"))
      t.setLocalScale(
          Vec3{static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])});
  }

  // A reference, not a copy: the document has to outlive the loader.
  const gltf::Model& doc_;
  std::string path_;
  std::shared_ptr<Model> model_;
  // Null until a primitive first needs it.
  std::shared_ptr<Material> default_;
  std::vector<std::vector<std::shared_ptr<Material>>> meshMaterials_;  // per glTF mesh, per primitive
};

// Runs the same search twice, first with exact names and then with folded ones, so an exact match
// anywhere beats a folded match earlier in the list. Within each search node names come before
// mesh names, and the first hit wins. Null when nothing matches.
std::shared_ptr<Mesh> Model::meshOf(std::string_view name) const {
  auto byNode = [&](auto&& same) -> std::shared_ptr<Mesh> {
    // Nodes without a valid mesh are passed over, so a later node or a mesh of the same name can
    // still be found.
    for (const auto& [node, mesh] : nodeMeshes_)
      if (mesh >= 0 && mesh < static_cast<int>(meshes_.size()) && same(node))
        return meshes_[static_cast<std::size_t>(mesh)];
    for (const auto& m : meshes_)
      if (same(m->name)) return m;
    return nullptr;
  };
  if (auto m = byNode([&](const std::string& s) { return s == name; })) return m;
  const std::string folded = Resources::fold(name);
  return byNode([&](const std::string& s) { return Resources::fold(s) == folded; });
}

std::shared_ptr<Model> loadModelFromMemory(std::string_view bytes, const std::string& path,
                                           const std::string& baseDir) {
  return ModelLoader::load(bytes, path, baseDir);
}

// Accepts "path#name" or just a path. Every failure is logged and returns null.
std::shared_ptr<Mesh> loadModelMesh(Resources& resources, std::string_view pathAndName) {
  // Splits at the last '#', so the path may contain one itself: "Models/a#b.glb#Wheel" gives
  // "Models/a#b.glb" and "Wheel".
  const auto hash = pathAndName.rfind('#');
  const std::string_view path = hash == std::string_view::npos ? pathAndName : pathAndName.substr(0, hash);
  const std::string_view name = hash == std::string_view::npos ? std::string_view{} : pathAndName.substr(hash + 1);
  auto model = resources.load<Model>(path);
  if (!model) {
    log::error("Model mesh \"{}\": no model \"{}\"", pathAndName, path);
    return nullptr;
  }
  // No name, whether the '#' is absent or nothing follows it, means the model's first mesh.
  if (name.empty()) {
    if (!model->meshes().empty()) return model->meshes().front();
    log::error("Model \"{}\" has no meshes", path);
    return nullptr;
  }
  auto mesh = model->meshOf(name);
  if (!mesh) log::error("Model \"{}\" has no node or mesh named \"{}\"", path, name);
  return mesh;
}

// Has to run before models, or meshes inside them, are requested through this Resources object.
void registerModelLoader(Resources& resources) {
  resources.registerLoader<Model>({".glb", ".gltf"}, [](const ResourceSource& s, Resources&) -> std::shared_ptr<Model> {
    auto bytes = s.readAll();
    if (!bytes) {
      log::error("Model \"{}\" cannot be read", s.path);
      return nullptr;
    }
    // A source without a file on disk passes an empty folder. The root in ModelFolder then stays
    // empty and insideFolder finds nothing, so such a model has to carry its buffers and images
    // inside itself.
    return loadModelFromMemory(*bytes, s.path, s.file.empty() ? std::string() : s.file.parent_path().string());
  });
  // Content names a model's mesh as "Models/<file>#<node>".
  resources.registerSubPathResolver(
      typeid(Mesh), [](Resources& r, std::string_view p) -> std::shared_ptr<void> { return loadModelMesh(r, p); });
}

}  // namespace eng
