// The graphics backend: executes the draw lists the render step builds, owns the GPU copies
// of meshes, textures and shaders, and reads pixels back.
//
// Two backends exist: NullRenderBackend (headless runs and tests; it records every draw) and
// GlRenderBackend (OpenGL 3.3 core; GLSL kept within what GLSL ES 3.00 accepts). Exactly one
// is installed per engine; Graphics::backend() returns it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/mat4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Camera;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;
class Texture2D;
class Window;

// One draw: a sub-mesh of a mesh with a material and a model matrix.
struct DrawItem {
  const Renderer* renderer = nullptr;  // may be null for immediate draws
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  Mat4 model;
  int queue = 0;
  float distance = 0;  // sort key: camera distance (perspective) or view depth (orthographic)
  int sortingOrder = 0;
  std::uint64_t sequence = 0;  // creation order, the last tie-break
};

// Lighting and fog the lit shaders read unless globals override them.
struct FrameLighting {
  Vec3 sunDirection{0.0f, -1.0f, 0.0f};  // the way the light travels, unit
  Color sunColor = Color::black();       // colour x intensity; black when there is no light
  Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
};

// Everything one camera draws.
struct CameraPass {
  const Camera* camera = nullptr;
  std::string cameraName;
  Mat4 view;
  Mat4 projection;
  Vec3 cameraPosition;
  Rect viewport;                    // target pixels, origin bottom-left
  RenderTexture* target = nullptr;  // null: the screen
  bool clearColor = true;
  bool clearDepth = true;
  Color background;
  FrameLighting lighting;
  std::span<const DrawItem> items;  // in draw order
};

// What the null backend saw of one draw.
struct DrawRecord {
  std::string camera;    // the camera object's name ("" for immediate draws)
  std::string object;    // the renderer's object name ("" for immediate draws)
  std::string material;  // the material's name
  std::string shader;
  int subMesh = 0;
  int queue = 0;
  float distance = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // True for the recording backend (no GPU).
  [[nodiscard]] virtual bool isNull() const = 0;
  // Starts a frame drawn into a screen of that many pixels.
  virtual void beginFrame(int screenWidth, int screenHeight) = 0;
  // Clears the pass's rectangle as asked and draws its items in order.
  virtual void executePass(const CameraPass& pass) = 0;
  // Draws a full-target pass of `material` (its "_MainTex" bound to src) into dst, or into
  // the current target when dst is null. A null material copies src.
  virtual void blit(const Texture* src, RenderTexture* dst, const Material* material) = 0;
  // Draws a texture into the current target over a pixel rectangle (origin top-left, y down;
  // negative sizes mirror). A null material draws the texture as it is.
  virtual void drawTexture(const Rect& pixels, const Texture* texture, const Material* material) = 0;
  // Where later immediate draws go (null: the screen).
  virtual void setRenderTarget(RenderTexture* target) = 0;
  // Copies the pixels of a render texture (null: the screen's current image) into `into`,
  // resizing it to match (RGBA32). False when nothing can be read.
  [[nodiscard]] virtual bool readPixels(RenderTexture* source, Texture2D& into) = 0;
  // Ensures the GPU copies of a mesh and a texture are current (done lazily by draws too).
  virtual void upload(const Mesh& mesh) = 0;
  virtual void upload(const Texture& texture) = 0;
  // Ends the frame (presents it on a window).
  virtual void endFrame() = 0;
};

// Records every draw instead of drawing. Render textures and the screen read back as the
// colour they were last cleared to.
class NullRenderBackend final : public RenderBackend {
 public:
  [[nodiscard]] bool isNull() const override { return true; }
  void beginFrame(int screenWidth, int screenHeight) override;
  void executePass(const CameraPass& pass) override;
  void blit(const Texture* src, RenderTexture* dst, const Material* material) override;
  void drawTexture(const Rect& pixels, const Texture* texture, const Material* material) override;
  void setRenderTarget(RenderTexture* target) override { target_ = target; }
  [[nodiscard]] bool readPixels(RenderTexture* source, Texture2D& into) override;
  void upload(const Mesh&) override {}
  void upload(const Texture&) override {}
  void endFrame() override {}

  // The draws since the current frame began (camera passes and immediate draws), in order.
  [[nodiscard]] std::span<const DrawRecord> records() const { return {records_.data(), recordCount_}; }
  // The camera passes of the current frame, by camera name, in order.
  [[nodiscard]] const std::vector<std::string>& passes() const { return passes_; }
  [[nodiscard]] std::int64_t framesBegun() const { return frames_; }
  void clearRecords();

 private:
  struct Cleared {
    std::uint64_t target;  // texture id; 0 for the screen
    Color color;
  };
  // The next free record; records past the count keep their strings' storage for the next frame.
  DrawRecord& nextRecord();
  std::vector<DrawRecord> records_;
  std::size_t recordCount_ = 0;
  std::vector<std::string> passes_;
  std::vector<Cleared> cleared_;
  RenderTexture* target_ = nullptr;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  std::int64_t frames_ = 0;
};

// OpenGL 3.3 core through the window's context. Construction needs the context current.
class GlRenderBackend final : public RenderBackend {
 public:
  // Null window: a context made current elsewhere (the frame is not presented).
  explicit GlRenderBackend(Window* window);
  ~GlRenderBackend() override;
  [[nodiscard]] bool isNull() const override { return false; }
  void beginFrame(int screenWidth, int screenHeight) override;
  void executePass(const CameraPass& pass) override;
  void blit(const Texture* src, RenderTexture* dst, const Material* material) override;
  void drawTexture(const Rect& pixels, const Texture* texture, const Material* material) override;
  void setRenderTarget(RenderTexture* target) override;
  [[nodiscard]] bool readPixels(RenderTexture* source, Texture2D& into) override;
  void upload(const Mesh& mesh) override;
  void upload(const Texture& texture) override;
  void endFrame() override;
  // Waits until the GPU has finished every command given so far (benchmarks, captures).
  void finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
