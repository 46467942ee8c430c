/*
 * Turns shader source text into shaders with parsed draw state and parameters, and stores the
 * values that materials and global parameters give them. Shader::find loads a vertex and fragment
 * pair once per name and caches the result; the constructor then reads the header comments and
 * uniform declarations. A Material holds a shared shader plus its own values by name, and its
 * float, colour and vector getters fall back to the shader's declared defaults. Global values live
 * in a separate process-wide store that the material getters do not consult.
 */
#include "engine/render/material.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gpu_release.hpp"
#include "engine/render/shader_source.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"

namespace eng {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative char values
  // other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  // Text that is all whitespace leaves a equal to b, which gives an empty string.
  return std::string(s.substr(a, b - a));
}

// A whole number of a shader's header (queue, level, array size); anything else keeps
// `fallback`, with a warning naming the text.
int headerInt(const std::string& text, int fallback) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // Checking ptr against the end rejects trailing text: "3000" is accepted, while "3000x" keeps
  // the fallback. An empty string or a number too large for int sets ec and does the same.
  if (ec != std::errc() || ptr != end) {
    eng::log::warn("Shader header: \"{}\" is not a whole number", text);
    return fallback;
  }
  return v;
}

// Process-wide parameter values by name. Colours and vectors share one map, so setting either kind
// replaces the other under the same name.
struct Globals {
  std::unordered_map<std::string, float> floats;
  std::unordered_map<std::string, Vec4> vectors;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
  int maximumLevel = 300;
};
Globals& globals() {
  static Globals g;
  return g;
}

std::unordered_map<std::string, std::shared_ptr<Shader>>& shaderCache() {
  // Never destroyed: engines held in static storage (benchmarks, tools) shut down after
  // function-local statics like this one would be gone.
  static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Shader>>();
  return *cache;
}

// Returns nullopt only when the file cannot be opened; an empty file yields an empty string.
// Binary mode keeps the bytes as they are on disk.
std::optional<std::string> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The two source files of a shader: from the content folders first (so a mod or a test can
// replace a built-in shader), then from the engine's own content folder, so shaders work in
// runs that index no content at all (unit tests).
bool loadSources(std::string_view name, std::string& vert, std::string& frag) {
  const std::string path = "shaders/" + std::string(name);
  Resources& res = Resources::current();
  auto v = res.load<VertexShaderText>(path);
  auto f = res.load<FragmentShaderText>(path);
  // Both stages must be found here or neither is used, so a lone content file is never paired with
  // a built-in one.
  if (v && f) {
    vert = v->text;
    frag = f->text;
    return true;
  }
  for (const auto& root : defaultContentRoots()) {
    auto vs = readFile(root / "shaders" / (std::string(name) + ".vert"));
    auto fs = readFile(root / "shaders" / (std::string(name) + ".frag"));
    if (vs && fs) {
      vert = std::move(*vs);
      frag = std::move(*fs);
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Shader ----

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource)
    : name_(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)),
      id_(gpu::nextId()) {
  // A shader built from an empty stage still exists as an object but is marked unsupported.
  supported_ = !vertex_.empty() && !fragment_.empty();
  parseHeader();
  // The vertex source is parsed first, so its type and default win when both stages declare the
  // same uniform.
  parseUniforms(vertex_);
  parseUniforms(fragment_);
}

std::shared_ptr<Shader> Shader::find(std::string_view name) {
  // The cache key ignores case, but the files are looked up with the caller's spelling, so the
  // first successful spelling serves later variants.
  const std::string key = lower(name);
  auto& cache = shaderCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string vert, frag;
  if (!loadSources(name, vert, frag)) log::warn("Shader \"{}\" not found; it draws in the error colour", name);
  // A shader whose sources were not found is cached too, with empty text. The result is therefore
  // never null, and the warning is not repeated for that name until clearCache.
  auto s = std::make_shared<Shader>(std::string(name), std::move(vert), std::move(frag));
  cache.emplace(key, s);
  return s;
}

void Shader::clearCache() { shaderCache().clear(); }

void Shader::parseHeader() {
  // The leading "// key: value" comment lines of the vertex file.
  std::istringstream in(vertex_);
  std::string line;
  bool zwriteGiven = false;
  // Blank lines and comments without a colon are skipped; the first line of code ends the header,
  // so keys placed after it have no effect. For example, "// Queue: 3000" gives the key "queue"
  // and the value "3000".
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty()) continue;
    if (!t.starts_with("//")) break;
    const std::string body = trim(std::string_view(t).substr(2));
    const auto colon = body.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = lower(trim(std::string_view(body).substr(0, colon)));
    const std::string value = trim(std::string_view(body).substr(colon + 1));
    const std::string lv = lower(value);
    if (key == "queue") {
      queue_ = headerInt(value, queue_);
    } else if (key == "blend") {
      // Any value other than alpha or additive turns blending off.
      blend_ = lv == "alpha" ? BlendMode::Alpha : lv == "additive" ? BlendMode::Additive : BlendMode::Off;
    } else if (key == "zwrite") {
      zwrite_ = lv == "on";
      zwriteGiven = true;
    } else if (key == "cull") {
      cullBack_ = lv != "off";
    } else if (key == "level") {
      level_ = headerInt(value, level_);
    } else if (key == "fallback") {
      fallback_ = value;
    }
  }
  // Decided after the loop because blend may come before or after zwrite. Without an explicit
  // zwrite, opaque shaders write depth and blended ones do not.
  if (!zwriteGiven) zwrite_ = blend_ == BlendMode::Off;
}

void Shader::parseUniforms(const std::string& src) {
  // "uniform <type> <name>[N]; // = a b c d"; names starting with "eng_" are supplied by the
  // engine and "<texture>_ST" carries a texture's scale and offset: neither is a parameter.
  static const std::regex kUniform(
      R"(uniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*;[ \t]*(?://[ \t]*=([^\n]*))?)");
  for (auto it = std::sregex_iterator(src.begin(), src.end(), kUniform); it != std::sregex_iterator(); ++it) {
    const std::string type = (*it)[1];
    const std::string pname = (*it)[2];
    if (pname.starts_with("eng_") || pname.ends_with("_ST")) continue;
    // The first declaration wins, so a uniform used by both stages yields one parameter.
    if (param(pname)) continue;
    ShaderParam p;
    p.name = pname;
    p.arraySize = (*it)[3].matched ? headerInt((*it)[3].str(), 0) : 0;
    const bool colourName = lower(pname).find("color") != std::string::npos;
    // The order of these tests matters: float, sampler and mat4 arrays keep their own type and
    // only record arraySize, while arrays of the remaining types become ColorArray. Non-array
    // vectors count as colours when their name contains "color" in any case.
    if (type == "float" || type == "int")
      p.type = ShaderParamType::Float;
    else if (type == "sampler2D" || type == "samplerCube")
      p.type = ShaderParamType::Texture;
    else if (type == "mat4")
      p.type = ShaderParamType::Matrix;
    else if (p.arraySize > 0)
      p.type = ShaderParamType::ColorArray;
    else
      p.type = colourName ? ShaderParamType::Color : ShaderParamType::Vector;
    // Colours start as opaque white; the other types keep ShaderParam's own default unless the
    // source gives one.
    if (p.type == ShaderParamType::Color) p.defaultValue = {1, 1, 1, 1};
    if ((*it)[4].matched) {
      std::istringstream vals((*it)[4].str());
      float f[4] = {0, 0, 0, 0};
      int n = 0;
      while (n < 4 && (vals >> f[n])) ++n;
      // Components not given become 0, and text without a leading number leaves the default alone.
      if (n > 0) p.defaultValue = {f[0], f[1], f[2], f[3]};
      // Three numbers for a colour mean opaque: "= 1 0.5 0" gives (1, 0.5, 0, 1), while a plain
      // vector gets (1, 0.5, 0, 0).
      if (n == 3 && p.type == ShaderParamType::Color) p.defaultValue.w = 1;
    }
    params_.push_back(std::move(p));
  }
}

const ShaderParam* Shader::param(std::string_view pname) const {
  for (const auto& p : params_)
    if (p.name == pname) return &p;
  return nullptr;
}

// Follows fallbacks while the shader's level exceeds the global maximum. With the maximum at 300,
// a level 600 shader falling back to a level 200 one yields the latter. A shader without a
// fallback is returned even if its level is too high. The reference may point into the cache, so
// it should not be kept across clearCache.
const Shader& Shader::effective() const {
  const Shader* s = this;
  // A short chain at most; the bound guards against a fallback naming itself.
  for (int i = 0; i < 8 && s->level_ > globals().maximumLevel && !s->fallback_.empty(); ++i)
    s = find(s->fallback_).get();
  return *s;
}

void Shader::setGlobalFloat(std::string_view name, float v) { globals().floats[std::string(name)] = v; }
void Shader::setGlobalColor(std::string_view name, const Color& c) {
  globals().vectors[std::string(name)] = {c.r, c.g, c.b, c.a};
}
void Shader::setGlobalVector(std::string_view name, const Vec4& v) { globals().vectors[std::string(name)] = v; }
void Shader::setGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
  // A null texture still creates an entry, so hasGlobal then reports the name as set.
  globals().textures[std::string(name)] = std::move(t);
}
float Shader::getGlobalFloat(std::string_view name) {
  auto it = globals().floats.find(std::string(name));
  return it == globals().floats.end() ? 0.0f : it->second;
}
Color Shader::getGlobalColor(std::string_view name) {
  const Vec4 v = getGlobalVector(name);
  return {v.x, v.y, v.z, v.w};
}
Vec4 Shader::getGlobalVector(std::string_view name) {
  auto it = globals().vectors.find(std::string(name));
  return it == globals().vectors.end() ? Vec4{} : it->second;
}
std::shared_ptr<Texture> Shader::getGlobalTexture(std::string_view name) {
  auto it = globals().textures.find(std::string(name));
  return it == globals().textures.end() ? nullptr : it->second;
}
bool Shader::hasGlobal(std::string_view name) {
  const std::string n(name);
  auto& g = globals();
  return g.floats.count(n) || g.vectors.count(n) || g.textures.count(n);
}
// Besides dropping the values and texture references, this puts the maximum level back to 300.
void Shader::clearGlobals() { globals() = Globals{}; }
void Shader::setGlobalMaximumLevel(int level) { globals().maximumLevel = level; }
int Shader::globalMaximumLevel() { return globals().maximumLevel; }

// ---- Material ----

Material::Material(std::string_view shaderName) : shader_(Shader::find(shaderName)) {}
// A null shader is replaced here and ignored in setShader, so the getters can use shader_ without
// a check.
Material::Material(std::shared_ptr<Shader> shader)
    : shader_(shader ? std::move(shader) : Shader::find("World/Unlit")) {}
Material::Material(const Material& other) = default;
Material& Material::operator=(const Material& other) = default;

void Material::setShader(std::shared_ptr<Shader> shader) {
  // Only the shader changes; values already set stay stored under their names and apply again
  // wherever the new shader uses them.
  if (shader) shader_ = std::move(shader);
}

void Material::setFloat(std::string_view n, float v) { floats_[std::string(n)] = v; }

// Looks in the material's own values first, then takes the first component of the shader's
// default, then 0.
float Material::getFloat(std::string_view n) const {
  if (auto it = floats_.find(std::string(n)); it != floats_.end()) return it->second;
  if (const ShaderParam* p = shader_->param(n)) return p->defaultValue.x;
  return 0.0f;
}

void Material::setColor(std::string_view n, const Color& c) { vectors_[std::string(n)] = {c.r, c.g, c.b, c.a}; }

Color Material::getColor(std::string_view n) const {
  const Vec4 v = getVector(n);
  // getVector answers an unknown name with Vec4{}, which looks like a real value, so the name is
  // checked again before the result is trusted as a colour.
  if (vectors_.count(std::string(n)) || shader_->param(n)) return {v.x, v.y, v.z, v.w};
  return Color::clear();
}

void Material::setVector(std::string_view n, const Vec4& v) { vectors_[std::string(n)] = v; }

Vec4 Material::getVector(std::string_view n) const {
  if (auto it = vectors_.find(std::string(n)); it != vectors_.end()) return it->second;
  if (const ShaderParam* p = shader_->param(n)) return p->defaultValue;
  return {};
}

void Material::setTexture(std::string_view n, std::shared_ptr<Texture> t) {
  // Only the texture member is assigned, so an offset or scale set earlier survives and the three
  // setters may be called in any order.
  textures_[std::string(n)].texture = std::move(t);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view n) const {
  auto it = textures_.find(std::string(n));
  return it == textures_.end() ? nullptr : it->second.texture;
}

// Setting an offset alone creates an entry with no texture, which getTexture reports as null and
// hasProperty as present.
void Material::setTextureOffset(std::string_view n, const Vec2& offset) { textures_[std::string(n)].offset = offset; }
Vec2 Material::getTextureOffset(std::string_view n) const {
  auto it = textures_.find(std::string(n));
  return it == textures_.end() ? Vec2{0, 0} : it->second.offset;
}
void Material::setTextureScale(std::string_view n, const Vec2& scale) { textures_[std::string(n)].scale = scale; }
Vec2 Material::getTextureScale(std::string_view n) const {
  auto it = textures_.find(std::string(n));
  return it == textures_.end() ? Vec2{1, 1} : it->second.scale;
}

void Material::setColorArray(std::string_view n, std::vector<Color> colors) {
  colorArrays_[std::string(n)] = std::move(colors);
}
// The pointer refers to the material's own storage, so a later setColorArray for the same name
// changes what it shows.
const std::vector<Color>* Material::getColorArray(std::string_view n) const {
  auto it = colorArrays_.find(std::string(n));
  return it == colorArrays_.end() ? nullptr : &it->second;
}

bool Material::hasProperty(std::string_view n) const {
  const std::string key(n);
  // A parameter the shader declares counts even if this material never set it, and so does a
  // stored value the shader does not declare.
  return shader_->param(n) || floats_.count(key) || vectors_.count(key) || textures_.count(key) ||
         colorArrays_.count(key);
}

// A queue set on the material overrides the one from the shader's header, even when it is 0,
// because the test is for presence.
int Material::renderQueue() const { return queue_ ? *queue_ : shader_->renderQueue(); }

}  // namespace eng
