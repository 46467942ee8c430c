/*
 * Stands in for a GPU by turning each camera pass item and each immediate draw into a text record
 * and by remembering the last clear colour of each target. Draw calls take their slot from one
 * reused list, whose count goes back to zero when a frame begins. Reading pixels back never looks
 * at the records: it fills the picture with the remembered colour alone.
 */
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

// The remembered clear colours stay, so a render texture cleared in an earlier frame still reads
// back in that colour.
void NullRenderBackend::clearRecords() {
  recordCount_ = 0;
  passes_.clear();
}

void NullRenderBackend::executePass(const CameraPass& pass) {
  passes_.push_back(pass.cameraName);
  if (pass.clearColor) {
    const std::uint64_t id = pass.target ? pass.target->id() : 0;
    // Dropping the old entry first keeps at most one per target, so the list grows with the number
    // of targets, not of clears.
    std::erase_if(cleared_, [&](const Cleared& c) { return c.target == id; });
    cleared_.push_back({id, pass.background});
  }
  for (const DrawItem& it : pass.items) {
    DrawRecord& r = nextRecord();
    r.camera.assign(pass.cameraName);
    r.object.assign(it.renderer ? std::string_view(it.renderer->name()) : std::string_view());
    r.material.assign(it.material ? std::string_view(it.material->name) : std::string_view());
    r.shader.assign(it.material ? std::string_view(it.material->shader()->name()) : std::string_view());
    r.subMesh = it.subMesh;
    r.queue = it.queue;
    r.distance = it.distance;
  }
}

DrawRecord& NullRenderBackend::nextRecord() {
  if (recordCount_ == records_.size()) records_.emplace_back();
  DrawRecord& r = records_[recordCount_++];
  // Assigning into the kept strings reuses their storage: a frame of many draws allocates
  // nothing once the lists have grown.
  r.camera.clear();
  r.object.clear();
  r.material.clear();
  r.shader.clear();
  r.subMesh = 0;
  r.queue = 0;
  r.distance = 0;
  return r;
}

// Camera and object stay empty, which tells immediate draws from camera items; a null material
// leaves those names empty too.
void NullRenderBackend::blit(const Texture*, RenderTexture*, const Material* material) {
  DrawRecord& r = nextRecord();
  if (material) {
    r.material.assign(material->name);
    r.shader.assign(material->shader()->name());
  }
}

void NullRenderBackend::drawTexture(const Rect&, const Texture*, const Material* material) {
  DrawRecord& r = nextRecord();
  if (material) {
    r.material.assign(material->name);
    r.shader.assign(material->shader()->name());
  }
}

bool NullRenderBackend::readPixels(RenderTexture* source, Texture2D& into) {
  // Before the first beginFrame the screen size is 0 x 0, which reads back as 1 x 1.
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
