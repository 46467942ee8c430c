// The render step: turns the live cameras and renderers into draw lists for the backend.
// Internal to the render module; game code uses Camera, Graphics and the renderer components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_backend.hpp"

namespace eng {

class Camera;
class Cubemap;
class Engine;
class Window;

class RenderPipeline {
 public:
  RenderPipeline(std::unique_ptr<RenderBackend> backend, std::unique_ptr<Window> window);
  ~RenderPipeline();

  // The installed pipeline, or nullptr before installation and after shutdown.
  [[nodiscard]] static RenderPipeline* instance();
  static void setInstance(RenderPipeline* p);

  // The frame's render step: every enabled camera by depth, a pending screenshot, present.
  void renderFrame();
  // Every enabled camera by depth (no screenshot, no present).
  void renderCameras();
  // One camera now, enabled or not. Logs an error when no pipeline is installed.
  static void renderCamera(Camera& camera);
  // One camera into the faces of a cubemap (see Camera::renderToCubemap).
  static bool renderCameraToCubemap(Camera& camera, Cubemap& cubemap, int faceMask);

  // Fills `pass` and `items` with what a camera draws this frame (culling and sorting).
  void buildPass(const Camera& camera, CameraPass& pass, std::vector<DrawItem>& items);

  [[nodiscard]] RenderBackend& backend() { return *backend_; }
  [[nodiscard]] Window* window() { return window_.get(); }
  [[nodiscard]] std::int64_t frameCount() const { return frameCount_; }
  RenderTexture* immediateTarget = nullptr;
  std::string pendingScreenshot;

 private:
  void prepareRenderers();
  void drawCamera(const Camera& camera);
  void writeScreenshot();

  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<DrawItem> items_;
  // Scratch of buildPass, kept for its storage: the draws in the order found, and their order.
  std::vector<DrawItem> unsorted_;
  std::vector<std::uint32_t> order_;
  // The picture a cube face is drawn into before it is read back, kept for the next render.
  std::shared_ptr<RenderTexture> cubeFaceTarget_;
  std::int64_t frameCount_ = 0;
  std::int64_t preparedFrame_ = -1;
};

}  // namespace eng
