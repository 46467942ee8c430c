// Graphics: immediate drawing and the render step's entry points.
//
// The frame's render step draws every enabled camera by depth, then writes a requested
// screenshot, then presents the frame. The functions here act on the engine's installed
// backend; calling them before a render module is installed logs an error and does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/rect.hpp"

namespace eng {

class Engine;
class Material;
class RenderBackend;
class RenderTexture;
class Texture;
class Texture2D;

class Graphics {
 public:
  // Where blit (without a destination) and drawTexture draw: a render texture, or null for
  // the screen. Camera passes set their own target and put this one back afterwards.
  static void setRenderTarget(RenderTexture* target);
  [[nodiscard]] static RenderTexture* renderTarget();
  // Back to the screen.
  static void restoreRenderTarget() { setRenderTarget(nullptr); }
  // A full-texture pass of `material` (null: a plain copy) from src into dst (null: the
  // current target).
  static void blit(const Texture& src, RenderTexture* dst, const Material* material = nullptr);
  // Draws a texture over a pixel rectangle of the current target: origin top-left, y down,
  // negative width or height mirror the image.
  static void drawTexture(const Rect& pixels, const Texture& texture, const Material* material = nullptr);
  // Copies a render texture (null: the screen as drawn so far this frame) into `into`.
  [[nodiscard]] static bool readPixels(RenderTexture* source, Texture2D& into);
  // Writes the screen as a PNG file after the current frame has rendered (or the next frame,
  // when called after the render step). The outcome is logged.
  static void captureScreenshot(std::string path);
  // True while a requested screenshot has not been written yet.
  [[nodiscard]] static bool screenshotPending();

  // Draws every enabled camera now, in depth order (the frame's render step, without the
  // screenshot and present). For benchmarks and tools.
  static void renderCameras();
  // The installed backend. Only valid while an engine with the render module is alive.
  [[nodiscard]] static RenderBackend& backend();
  [[nodiscard]] static bool hasBackend();
  // Frames drawn by the render step so far.
  [[nodiscard]] static std::int64_t frameCount();
};

// Installs the render module: the null backend when the engine is headless, else a window
// with an OpenGL context. Registers the material, texture and built-in mesh loaders.
void installRenderServices(Engine& engine);

}  // namespace eng
