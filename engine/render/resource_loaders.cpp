/*
 * Turns resource files into materials, textures, shader texts and meshes. registerRenderLoaders
 * ties each file extension and result type to a function that reads the source and returns the
 * object, or null when it can't be read. Material files are parsed as JSON and passed to
 * materialFromJson, which reports bad entries to the LoadContext and carries on with the rest.
 * Textures named in a material are loaded through that same context.
 */
#include "engine/render/resource_loaders.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/shader_source.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
namespace {

// Cuts at the first dot, not the last, so that a double extension goes completely:
// "Materials/Hull.mat.json" gives "Hull". Both slash styles count as separators.
std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool readVec(const nlohmann::json& j, float* out, int n, int minCount) {
  return detail::readFloats(j, out, n, minCount);
}

std::shared_ptr<Texture2D> loadImage(const ResourceSource& s) {
  auto bytes = s.readAll();
  if (!bytes) return nullptr;
  // The 1x1 size is only a starting point for the object that loadImage then fills. If decoding
  // fails, this object is dropped and the caller gets null.
  auto tex = std::make_shared<Texture2D>(1, 1);
  tex->name = baseName(s.path);
  if (!tex->loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()))) {
    log::error("Image \"{}\" could not be decoded", s.path);
    return nullptr;
  }
  return tex;
}

}  // namespace

// Only a document that isn't an object gives null. Any other problem costs just the entry
// concerned, so a material with one bad colour still loads with its remaining values.
std::shared_ptr<Material> materialFromJson(const nlohmann::json& doc, LoadContext& ctx) {
  if (!doc.is_object()) {
    ctx.problem("a material file must hold an object");
    return nullptr;
  }
  // The shader is looked up before the loop because the Material constructor needs its name,
  // wherever the key stands in the file. The loop then skips that key.
  std::string shaderName = "World/Unlit";
  if (auto it = doc.find("shader"); it != doc.end()) {
    if (it->is_string())
      shaderName = it->get<std::string>();
    else
      ctx.problem("\"shader\" must be a name");
  } else {
    ctx.problem("no \"shader\"; using World/Unlit");
  }
  auto m = std::make_shared<Material>(shaderName);
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if (key == "shader" || key == "comment") continue;
    if (key == "queue") {
      // A queue beyond an int would wrap into another queue.
      const bool fits = v.is_number_unsigned() ? std::in_range<int>(v.get<std::uint64_t>())
                                               : v.is_number_integer() && std::in_range<int>(v.get<std::int64_t>());
      // Non-negative JSON integers are held as unsigned and negative ones as signed, hence the two
      // range checks. With a 32-bit int, -5 passes but 3000000000 is refused; 3000.0 is refused
      // too, as it is stored as a floating-point number.
      if (fits)
        m->setRenderQueue(static_cast<int>(v.get<std::int64_t>()));
      else
        ctx.problem("\"queue\" must be a whole number");
    } else if (key == "floats" && v.is_object()) {
      for (auto f = v.begin(); f != v.end(); ++f) {
        // A number past the float range would become infinite (or undefined) on the way.
        if (f->is_number() && std::fabs(f->get<double>()) <= std::numeric_limits<float>::max())
          m->setFloat(f.key(), static_cast<float>(f->get<double>()));
        else
          ctx.problem("float \"" + f.key() + "\": bad value " + f->dump());
      }
    } else if (key == "colors" && v.is_object()) {
      for (auto f = v.begin(); f != v.end(); ++f) {
        // Alpha starts at 1, so a colour given as three numbers is opaque.
        float c[4] = {0, 0, 0, 1};
        if (f->is_string()) {
          if (auto hex = fromHex(f->get<std::string>()))
            m->setColor(f.key(), *hex);
          else
            ctx.problem("colour \"" + f.key() + "\": bad value " + f->dump());
        } else if (readVec(*f, c, 4, 3)) {
          m->setColor(f.key(), Color{c[0], c[1], c[2], c[3]});
        } else {
          ctx.problem("colour \"" + f.key() + "\": bad value " + f->dump());
        }
      }
    } else if (key == "vectors" && v.is_object()) {
      for (auto f = v.begin(); f != v.end(); ++f) {
        // Two numbers are enough; the others keep their zeros, so [2, 3] becomes (2, 3, 0, 0).
        float c[4] = {0, 0, 0, 0};
        if (readVec(*f, c, 4, 2))
          m->setVector(f.key(), Vec4{c[0], c[1], c[2], c[3]});
        else
          ctx.problem("vector \"" + f.key() + "\": bad value " + f->dump());
      }
    } else if (key == "textures" && v.is_object()) {
      // An entry is either a resource path or an object with "res", "offset" and "scale", each
      // optional. An object without "res" can therefore adjust offset or scale alone, leaving the
      // texture unset here.
      for (auto f = v.begin(); f != v.end(); ++f) {
        std::string res;
        if (f->is_string())
          res = f->get<std::string>();
        else if (f->is_object() && f->contains("res") && (*f)["res"].is_string())
          res = (*f)["res"].get<std::string>();
        else if (!f->is_object()) {
          ctx.problem("texture \"" + f.key() + "\": bad value " + f->dump());
          continue;
        }
        if (!res.empty()) {
          // The cast is unchecked, so the type requested and the type cast to must stay the same.
          // A null result is passed on to setTexture as it is.
          auto tex = std::static_pointer_cast<Texture2D>(ctx.loadResource(typeid(Texture2D), res));
          m->setTexture(f.key(), tex);
        }
        if (f->is_object()) {
          // Has no initial value, so it may be read only after readVec succeeds; both components
          // are required.
          float o[2];
          if (f->contains("offset")) {
            if (readVec((*f)["offset"], o, 2, 2))
              m->setTextureOffset(f.key(), {o[0], o[1]});
            else
              ctx.problem("texture \"" + f.key() + "\": bad offset");
          }
          if (f->contains("scale")) {
            if (readVec((*f)["scale"], o, 2, 2))
              m->setTextureScale(f.key(), {o[0], o[1]});
            else
              ctx.problem("texture \"" + f.key() + "\": bad scale");
          }
        }
      }
    } else {
      // Reached by unknown keys and also by known groups of the wrong type, such as "floats"
      // holding a number, because the type test is part of each branch condition.
      ctx.problem("unknown or malformed entry \"" + key + "\"");
    }
  }
  return m;
}

void registerRenderLoaders(Resources& resources) {
  resources.registerLoader<Material>({".mat.json"},
                                     [](const ResourceSource& s, Resources& r) -> std::shared_ptr<Material> {
                                       LoadContext ctx;
                                       auto doc = readJsonResource(s, r, ctx);
                                       if (!doc) return nullptr;
                                       auto m = materialFromJson(*doc, ctx);
                                       if (m) m->name = baseName(s.path);
                                       return m;
                                     });
  // Images load as Texture2D. The same files answer requests for the Texture base (fields
  // typed shared_ptr<Texture>); both kinds share one cached object per file.
  const std::vector<std::string> imageExtensions = {".png", ".jpg", ".jpeg"};
  resources.registerLoader<Texture2D>(imageExtensions,
                                      [](const ResourceSource& s, Resources&) { return loadImage(s); });
  resources.registerLoader<Texture>(
      imageExtensions, [](const ResourceSource& s, Resources&) -> std::shared_ptr<Texture> { return loadImage(s); });
  // Vertex and fragment sources have separate result types, so a request's type alone tells which
  // of the two is wanted. The text is moved into the new object rather than copied.
  resources.registerLoader<VertexShaderText>(
      {".vert"}, [](const ResourceSource& s, Resources&) -> std::shared_ptr<VertexShaderText> {
        auto text = s.readAll();
        return text ? std::make_shared<VertexShaderText>(VertexShaderText{std::move(*text)}) : nullptr;
      });
  resources.registerLoader<FragmentShaderText>(
      {".frag"}, [](const ResourceSource& s, Resources&) -> std::shared_ptr<FragmentShaderText> {
        auto text = s.readAll();
        return text ? std::make_shared<FragmentShaderText>(FragmentShaderText{std::move(*text)}) : nullptr;
      });
  // Built-in meshes are in-memory entries whose text names the shape, so "builtin:box" is an
  // ordinary (cached, shared) resource path.
  resources.registerLoader<Mesh>({".builtin"}, [](const ResourceSource& s, Resources&) -> std::shared_ptr<Mesh> {
    auto text = s.readAll();
    return text ? Mesh::builtin(*text) : nullptr;
  });
  // Each entry's name ends in ".builtin" to match the loader above, and its content is the bare
  // shape name that is handed to Mesh::builtin. A new shape has to be known there as well as
  // listed here.
  for (const char* shape : {"quad", "box", "sphere", "cylinder"})
    resources.registerMemory(std::string("builtin:") + shape + ".builtin", shape);
}

}  // namespace eng
