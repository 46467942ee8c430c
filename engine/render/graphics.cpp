/*
 * Forwards the static drawing calls to the one installed RenderPipeline, and builds and tears down
 * that pipeline for an engine. installRenderServices chooses a window and backend, publishes the
 * pipeline as the instance and hooks its renderFrame into the world's render step. Drawing calls
 * made without a pipeline log an error and return, while simple queries such as renderTarget and
 * frameCount quietly answer null or zero.
 */
#include "engine/render/graphics.hpp"

#include <cstdlib>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/resource_loaders.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"

namespace eng {
namespace {

RenderPipeline* pipelineOrComplain(const char* what) {
  RenderPipeline* p = RenderPipeline::instance();
  if (!p) log::error("Graphics::{}: no renderer is installed", what);
  return p;
}

}  // namespace

void Graphics::setRenderTarget(RenderTexture* target) {
  if (RenderPipeline* p = pipelineOrComplain("setRenderTarget")) {
    // The target is stored in the pipeline as well as sent to the backend, because renderTarget
    // answers from this copy.
    p->immediateTarget = target;
    p->backend().setRenderTarget(target);
  }
}

RenderTexture* Graphics::renderTarget() {
  RenderPipeline* p = RenderPipeline::instance();
  return p ? p->immediateTarget : nullptr;
}

void Graphics::blit(const Texture& src, RenderTexture* dst, const Material* material) {
  if (RenderPipeline* p = pipelineOrComplain("blit")) p->backend().blit(&src, dst, material);
}

void Graphics::drawTexture(const Rect& pixels, const Texture& texture, const Material* material) {
  if (RenderPipeline* p = pipelineOrComplain("drawTexture")) p->backend().drawTexture(pixels, &texture, material);
}

bool Graphics::readPixels(RenderTexture* source, Texture2D& into) {
  RenderPipeline* p = pipelineOrComplain("readPixels");
  // Without a pipeline the && stops before the backend is touched, and the caller gets false.
  return p && p->backend().readPixels(source, into);
}

void Graphics::captureScreenshot(std::string path) {
  // Only the path is stored here. screenshotPending tests it for being non-empty, so a second
  // request before the write replaces the first.
  if (RenderPipeline* p = pipelineOrComplain("captureScreenshot")) p->pendingScreenshot = std::move(path);
}

bool Graphics::screenshotPending() {
  RenderPipeline* p = RenderPipeline::instance();
  return p && !p->pendingScreenshot.empty();
}

void Graphics::renderCameras() {
  if (RenderPipeline* p = pipelineOrComplain("renderCameras")) p->renderCameras();
}

RenderBackend& Graphics::backend() {
  RenderPipeline* p = RenderPipeline::instance();
  if (!p) {
    // Reaching for a backend that does not exist is a programming error; a fresh null
    // backend keeps the caller from crashing while the log says what went wrong.
    log::error("Graphics::backend: no renderer is installed");
    static NullRenderBackend fallback;
    return fallback;
  }
  return p->backend();
}

bool Graphics::hasBackend() { return RenderPipeline::instance() != nullptr; }

std::int64_t Graphics::frameCount() {
  RenderPipeline* p = RenderPipeline::instance();
  return p ? p->frameCount() : 0;
}

void installRenderServices(Engine& engine) {
  const EngineConfig& config = engine.config();
  registerRenderLoaders(engine.resources());

  std::unique_ptr<Window> window;
  std::unique_ptr<RenderBackend> backend;
  if (!config.headless) {
    WindowOptions options;
    options.width = config.windowWidth;
    options.height = config.windowHeight;
    window = Window::create(options);
    if (window)
      backend = std::make_unique<GlRenderBackend>(window.get());
    else
      log::error("No window could be opened; drawing nothing (null renderer)");
  }
  // Tests the window rather than config.headless, so a failed window creation also ends up with
  // the null backend and a headless Screen.
  if (window) {
    Screen::installWindow(window.get());
  } else {
    Screen::installHeadless(config.windowWidth, config.windowHeight);
    backend = std::make_unique<NullRenderBackend>();
  }

  // Ownership of window and backend passes to the pipeline. The raw window pointers handed out
  // above stay valid, because moving a unique_ptr does not move its object. The shutdown callback
  // deletes the pipeline.
  auto* pipeline = new RenderPipeline(std::move(backend), std::move(window));
  RenderPipeline::setInstance(pipeline);
  RenderSettings::reset();

  World& world = engine.world();
  world.hooks().render.push_back([pipeline] { pipeline->renderFrame(); });
  // The scene's render settings live in its file's "settings" object.
  const int subscription =
      world.subscribeSceneLoaded([&world](const std::string&) { RenderSettings::apply(world.sceneSettings()); });

  engine.onShutdown([pipeline, &world, subscription] {
    world.unsubscribeSceneLoaded(subscription);
    // Unpublished before the delete, so Graphics calls made during destruction find no instance.
    // Screen is detached next, while the window it was given still exists.
    RenderPipeline::setInstance(nullptr);
    Screen::uninstall();
    delete pipeline;
    Shader::clearCache();
    Shader::clearGlobals();
    RenderSettings::reset();
  });
}

}  // namespace eng
