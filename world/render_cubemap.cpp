/*
 * Renders a small environment cubemap, softens it on the CPU and publishes it to the shaders. A
 * coroutine counts frames down, then RenderCM fixes the edge length and calls
 * UpdateWholeCubemapNow, which sets up a camera, renders, edits the pixels and uploads them. The
 * cubemap is static, so it outlives the component, and the call that creates it decides its size
 * for all later ones.
 */
#include "world/render_cubemap.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"

ENG_REFLECT(RenderCubemap) {
  t.field("skipFrames", &RenderCubemap::skipFrames);
  t.field("cameraPos", &RenderCubemap::cameraPos);
  t.field("cubemapSize", &RenderCubemap::cubemapSize);
  t.field("inside", &RenderCubemap::inside);
  t.field("outside", &RenderCubemap::outside);
}

namespace {

constexpr float kFarClip = 6000.0f;
constexpr float kNearClip = 1.0f;
// The faces in the order they are blurred, and the ones that get the white spots.
constexpr int kBlurOrder[] = {0, 4, 1, 5, 2, 3};
constexpr int kSpotFaces[] = {0, 4, 1, 5, 2};

// Reads only pixels to the right and below. With x and y ascending these are still unwritten in
// the current pass, so working in place equals blurring from a copy. The caller keeps x + 1 and y
// + 1 inside the face.
void blurPixel(eng::Cubemap& c, int face, int x, int y) {
  const eng::Color sum =
      c.getPixel(face, x, y) + c.getPixel(face, x + 1, y) + c.getPixel(face, x, y + 1) + c.getPixel(face, x + 1, y + 1);
  c.setPixel(face, x, y, sum * 0.25f);
}

}  // namespace

void RenderCubemap::start() { startTask(Begin(), "RenderCubemap"); }

eng::Task RenderCubemap::Begin() {
  while (skipFrames > 0) {
    --skipFrames;
    co_await eng::NextFrame{};
  }
  RenderCM();
}

void RenderCubemap::RenderCM() {
  // Must precede the update, which uses this size when it creates the cubemap.
  cubemapSize = kRenderedSize;
  UpdateWholeCubemapNow(eng::kAllCubeFaces);
  if (auto* own = getComponent<eng::Renderer>()) own->setEnabled(false);
}

void RenderCubemap::UpdateWholeCubemapNow(int faceMask) {
  if (!cam) {
    eng::SceneObject* o = eng::World::current().createObject("CubemapCamera");
    o->transform().setPositionAndRotation(transform().position(), eng::Quat::identity());
    auto* c = o->addComponent<eng::Camera>();
    c->farClip = kFarClip;
    c->nearClip = kNearClip;
    c->clearFlags = eng::CameraClearFlags::SolidColor;
    c->cullingMask = eng::layerMask({"Sky", "Ground", "Hangar"});
    // It draws only when asked.
    c->setEnabled(false);
    cam = c;
  }
  eng::SceneObject* from = cameraPos ? cameraPos.get() : &object();
  cam->transform().setPosition(from->transform().position());
  const bool swap = inside && outside;
  // What was shown before, put back afterwards: a scene that starts with its inside view up
  // (the hangar entered before the render) keeps it.
  const bool insideWas = swap && inside->ownActive(), outsideWas = swap && outside->ownActive();
  if (swap) {
    inside->setActive(true);
    outside->setActive(false);
  }
  if (!cubemap) {
    cubemap = std::make_shared<eng::Cubemap>(cubemapSize, eng::TextureFormat::RGB24, false);
    cubemap->name = "SkyCube";
  }
  (void)cam->renderToCubemap(*cubemap, faceMask);
  // Spots go in before the blur so that their edges soften: pixel (1, 2) has white at (2, 2) and
  // (2, 3), so the first pass makes it half white.
  if (Mission::on) PaintSpots(*cubemap);
  BlurTwice(*cubemap);
  cubemap->apply();
  eng::Shader::setGlobalTexture(kGlobalName, cubemap);
  if (swap && inside && outside) {
    inside->setActive(insideWas);
    outside->setActive(outsideWas);
  }
  eng::destroy(&cam->object());
  cam = nullptr;
}

void RenderCubemap::BlurPixel(int face, int x, int y) {
  if (cubemap) blurPixel(*cubemap, face, x, y);
}

void RenderCubemap::BlurTwice(eng::Cubemap& target) {
  // The last row and column have no neighbours beyond them: they are read, never written.
  const int end = target.size() - 1;
  // Two passes together weigh a 3 x 3 block 1-2-1 both ways, so (x + 1, y + 1) counts 4/16 and the
  // picture shifts by one pixel.
  for (int pass = 0; pass < 2; ++pass)
    for (int x = 0; x < end; ++x)
      for (int y = 0; y < end; ++y)
        for (int face : kBlurOrder) blurPixel(target, face, x, y);
}

void RenderCubemap::PaintSpots(eng::Cubemap& target) {
  const eng::Color white{1, 1, 1, 1};
  for (int face : kSpotFaces) {
    // Coordinates reach 12, which fits the 16-pixel edge; on larger faces the spots would be
    // relatively smaller.
    for (int x = 2; x <= 4; ++x)
      for (int y = 2; y <= 3; ++y) target.setPixel(face, x, y, white);
    for (int x = 10; x <= 12; ++x)
      for (int y = 5; y <= 7; ++y) target.setPixel(face, x, y, white);
  }
}
