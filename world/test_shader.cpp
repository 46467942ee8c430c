/*
 * Does the whole probe inside start(): one extra render of the object's camera into a private
 * picture, one pixel read back, and the verdict left in the static GraphicQuality::maxShadersLOD.
 * Both the missing-camera path and the normal one end by destroying the object.
 */
#include "world/test_shader.hpp"

#include <memory>

#include "core/graphic_quality.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/texture.hpp"

ENG_REFLECT(TestShader) {}

void TestShader::start() {
  auto* camera = getComponent<eng::Camera>();
  if (!camera) {
    eng::log::error("TestShader: no camera on {}; keeping Max Shaders LOD {}", name(), GraphicQuality::maxShadersLOD);
    eng::destroy(&object());
    return;
  }
  auto probe = std::make_shared<eng::RenderTexture>(kProbeSize, kProbeSize, false);
  probe->filter = eng::FilterMode::Bilinear;
  probe->wrap = eng::WrapMode::Repeat;
  const auto previousTarget = camera->targetTexture;
  camera->targetTexture = probe;
  camera->render();
  // The camera gets its former target back before the read, so the probe serves this one render
  // only.
  camera->targetTexture = previousTarget;

  eng::Texture2D picture(kProbeSize, kProbeSize, eng::TextureFormat::RGBA32);
  // Stays black when the read-back fails, which sums to 0 and selects 200.
  eng::Color c{0, 0, 0, 0};
  if (eng::Graphics::readPixels(probe.get(), picture)) c = picture.getPixel(kSampleX, kSampleY);
  GraphicQuality::maxShadersLOD = c.r + c.g + c.b > 0.1f ? 300 : 200;
  eng::log::info("TestShader color=RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f}) Max Shaders LOD set to :{}", c.r, c.g, c.b, c.a,
                 GraphicQuality::maxShadersLOD);
  eng::destroy(&object());
}
