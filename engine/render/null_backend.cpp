#include "engine/render/render_backend.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"

namespace eng {

void NullRenderBackend::beginFrame(int screenWidth, int screenHeight) {
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  ++frames_;
  clearRecords();
}

void NullRenderBackend::clearRecords() {
  records_.clear();
  passes_.clear();
}

void NullRenderBackend::executePass(const CameraPass& pass) {
  passes_.push_back(pass.cameraName);
  if (pass.clearColor) {
    const std::uint64_t id = pass.target ? pass.target->id() : 0;
    std::erase_if(cleared_, [&](const Cleared& c) { return c.target == id; });
    cleared_.push_back({id, pass.background});
  }
  for (const DrawItem& it : pass.items) {
    DrawRecord r;
    r.camera = pass.cameraName;
    r.object = it.renderer ? it.renderer->name() : std::string();
    r.material = it.material ? it.material->name : std::string();
    r.shader = it.material ? it.material->shader()->name() : std::string();
    r.subMesh = it.subMesh;
    r.queue = it.queue;
    r.distance = it.distance;
    records_.push_back(std::move(r));
  }
}

void NullRenderBackend::blit(const Texture*, RenderTexture*, const Material* material) {
  DrawRecord r;
  r.material = material ? material->name : std::string();
  r.shader = material ? material->shader()->name() : std::string();
  records_.push_back(std::move(r));
}

void NullRenderBackend::drawTexture(const Rect&, const Texture*, const Material* material) {
  DrawRecord r;
  r.material = material ? material->name : std::string();
  r.shader = material ? material->shader()->name() : std::string();
  records_.push_back(std::move(r));
}

bool NullRenderBackend::readPixels(RenderTexture* source, Texture2D& into) {
  const int w = source ? source->width() : std::max(1, screenWidth_);
  const int h = source ? source->height() : std::max(1, screenHeight_);
  Color fill = Color::black();
  const std::uint64_t id = source ? source->id() : 0;
  for (const Cleared& c : cleared_)
    if (c.target == id) fill = c.color;
  into.reinitialize(w, h, TextureFormat::RGBA32);
  const Color32 c32(fill);
  std::vector<Color32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), c32);
  return into.setPixels32(pixels);
}

}  // namespace eng
