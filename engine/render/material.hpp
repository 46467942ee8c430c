// Shaders and materials: which GPU program draws a surface, and the values it draws with.
//
// A Shader is named like its files: "World/Lit" is content/shaders/World/Lit.vert + .frag.
// Its parameters are the uniforms its files declare; a comment block at the top of the .vert
// file gives the render queue, blending and depth writes (see content/shaders/). Shaders are
// looked up once per name and shared. Global parameters (Shader::setGlobal...) reach every
// shader that declares a uniform of that name and that the drawn material does not set.
// Texture parameters are sampler2D (a Texture2D or RenderTexture; unset reads white) or
// samplerCube (a Cubemap; unset reads black).
//
// A Material is a shader plus its parameter values. Renderers share materials; a renderer's
// material() makes a private copy on first use so changes stay on that renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Texture;

// Render queues: below kTransparentQueueStart is opaque (drawn first), the rest is blended
// and drawn back to front.
inline constexpr int kQueueOpaque = 2000;
inline constexpr int kQueueTransparent = 3000;
inline constexpr int kTransparentQueueStart = 2500;

enum class BlendMode { Off, Alpha, Additive };
enum class ShaderParamType { Float, Vector, Color, Texture, ColorArray, Matrix };

// A parameter a shader declares (a uniform of its files).
struct ShaderParam {
  std::string name;
  ShaderParamType type = ShaderParamType::Float;
  int arraySize = 0;    // > 0 for arrays
  Vec4 defaultValue{};  // floats in x; colours and vectors as xyzw
};

class Shader {
 public:
  // The shader of that name, loaded from the current Resources on first use and shared after
  // that. A name without files gives a shader that isSupported() == false (logged once); it
  // draws with the backend's error colour.
  [[nodiscard]] static std::shared_ptr<Shader> find(std::string_view name);
  // Forgets every loaded shader (tests, content reloads). Materials keep the ones they hold.
  static void clearCache();

  // Built from source text directly (tests, generated shaders).
  Shader(std::string name, std::string vertexSource, std::string fragmentSource);

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::string& vertexSource() const { return vertex_; }
  [[nodiscard]] const std::string& fragmentSource() const { return fragment_; }
  [[nodiscard]] bool isSupported() const { return supported_; }
  // From the header comment: "queue" (default 2000), "blend" (off | alpha | additive, default
  // off), "zwrite" (on | off; default on for opaque, off when blending), "cull" (back | off),
  // "level" (default 100) and "fallback" (a shader name used above the maximum level).
  [[nodiscard]] int renderQueue() const { return queue_; }
  [[nodiscard]] BlendMode blend() const { return blend_; }
  [[nodiscard]] bool depthWrite() const { return zwrite_; }
  [[nodiscard]] bool cullBack() const { return cullBack_; }
  [[nodiscard]] int level() const { return level_; }
  [[nodiscard]] const std::string& fallbackName() const { return fallback_; }
  // This shader, or its fallback chain's first one within globalMaximumLevel().
  [[nodiscard]] const Shader& effective() const;
  [[nodiscard]] const std::vector<ShaderParam>& params() const { return params_; }
  [[nodiscard]] const ShaderParam* param(std::string_view name) const;
  // Process-unique, never reused; the backend keys its GPU programs by it.
  [[nodiscard]] std::uint64_t id() const { return id_; }

  // ---- global parameters ----
  static void setGlobalFloat(std::string_view name, float v);
  static void setGlobalColor(std::string_view name, const Color& c);
  static void setGlobalVector(std::string_view name, const Vec4& v);
  static void setGlobalTexture(std::string_view name, std::shared_ptr<Texture> t);
  // Unset globals read as 0, clear black, zero and none; hasGlobal tells them apart.
  [[nodiscard]] static float getGlobalFloat(std::string_view name);
  [[nodiscard]] static Color getGlobalColor(std::string_view name);
  [[nodiscard]] static Vec4 getGlobalVector(std::string_view name);
  [[nodiscard]] static std::shared_ptr<Texture> getGlobalTexture(std::string_view name);
  [[nodiscard]] static bool hasGlobal(std::string_view name);
  // Removes every global parameter and resets the maximum level (tests, engine shutdown).
  static void clearGlobals();
  // Shaders whose level is above this draw with their fallback. Default 300.
  static void setGlobalMaximumLevel(int level);
  [[nodiscard]] static int globalMaximumLevel();

 private:
  void parseHeader();
  void parseUniforms(const std::string& src);

  std::string name_;
  std::string vertex_;
  std::string fragment_;
  bool supported_ = true;
  int queue_ = kQueueOpaque;
  BlendMode blend_ = BlendMode::Off;
  bool zwrite_ = true;
  bool cullBack_ = true;
  int level_ = 100;
  std::string fallback_;
  std::vector<ShaderParam> params_;
  std::uint64_t id_;
};

class Material {
 public:
  // A material of the named shader (Shader::find) or of the given one (nullptr: "World/Unlit").
  explicit Material(std::string_view shaderName);
  explicit Material(std::shared_ptr<Shader> shader);
  // Copies the shader, queue and every value (the name too).
  Material(const Material& other);
  Material& operator=(const Material& other);

  std::string name;

  [[nodiscard]] const std::shared_ptr<Shader>& shader() const { return shader_; }
  // Keeps the values; the queue follows the new shader unless it was set explicitly.
  void setShader(std::shared_ptr<Shader> shader);

  // Values not set and not declared read as 0 / clear black / zero / none. Values the shader
  // declares but nobody set read as the declared default.
  void setFloat(std::string_view name, float v);
  [[nodiscard]] float getFloat(std::string_view name) const;
  void setColor(std::string_view name, const Color& c);
  [[nodiscard]] Color getColor(std::string_view name) const;
  void setVector(std::string_view name, const Vec4& v);
  [[nodiscard]] Vec4 getVector(std::string_view name) const;
  void setTexture(std::string_view name, std::shared_ptr<Texture> t);
  [[nodiscard]] std::shared_ptr<Texture> getTexture(std::string_view name) const;
  // Uv transform of a texture parameter: uv * scale + offset (defaults (0,0) and (1,1)).
  void setTextureOffset(std::string_view name, const Vec2& offset);
  [[nodiscard]] Vec2 getTextureOffset(std::string_view name) const;
  void setTextureScale(std::string_view name, const Vec2& scale);
  [[nodiscard]] Vec2 getTextureScale(std::string_view name) const;
  void setColorArray(std::string_view name, std::vector<Color> colors);
  [[nodiscard]] const std::vector<Color>* getColorArray(std::string_view name) const;
  // True for any parameter the shader declares or that was set on this material.
  [[nodiscard]] bool hasProperty(std::string_view name) const;

  // Shorthands for "_Color" and "_MainTex".
  [[nodiscard]] Color color() const { return getColor("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }
  [[nodiscard]] std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

  // The shader's queue unless set here. Queues >= kTransparentQueueStart are blended.
  [[nodiscard]] int renderQueue() const;
  void setRenderQueue(int queue) { queue_ = queue; }
  [[nodiscard]] bool isTransparent() const { return renderQueue() >= kTransparentQueueStart; }

  // ---- raw values, for the backend ----
  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  [[nodiscard]] const std::unordered_map<std::string, float>& floats() const { return floats_; }
  [[nodiscard]] const std::unordered_map<std::string, Vec4>& vectors() const { return vectors_; }
  [[nodiscard]] const std::unordered_map<std::string, TextureSlot>& textures() const { return textures_; }
  [[nodiscard]] const std::unordered_map<std::string, std::vector<Color>>& colorArrays() const { return colorArrays_; }

 private:
  std::shared_ptr<Shader> shader_;
  std::optional<int> queue_;
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, Vec4> vectors_;  // colours too (rgba in xyzw)
  std::unordered_map<std::string, TextureSlot> textures_;
  std::unordered_map<std::string, std::vector<Color>> colorArrays_;
};

}  // namespace eng
