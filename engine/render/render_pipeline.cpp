/*
 * Turns the registered renderers into sorted draw lists, one per camera, and hands them to the
 * backend. A frame raises the frame number, prepares the renderers, then culls, sorts and draws
 * for one camera after another, and serves a waiting screenshot before the frame ends. Single
 * cameras and cubemap faces take the same path outside that loop. The frame number is the shared
 * state: renderers and the pipeline are stamped with it so that preparation is not repeated for a
 * second camera.
 */
#include "engine/render/render_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/transform.hpp"

namespace eng {
namespace {
// A plain pointer that owns nothing; the static entry points log an error and give up while it is
// null.
RenderPipeline* gPipeline = nullptr;

// The six clip planes of a view-projection matrix (a x + b y + c z + d >= 0 inside).
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& vp) {
    const Vec4 r0 = vp.getRow(0), r1 = vp.getRow(1), r2 = vp.getRow(2), r3 = vp.getRow(3);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z, so each plane
    // is the last row plus or minus another. The planes are not normalised, which is fine because
    // only the sign of a distance is used.
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  // Conservative: true unless the box lies wholly outside one plane.
  [[nodiscard]] bool mayContain(const Bounds& b) const {
    for (const Vec4& p : planes) {
      // r is how far the box reaches along the plane's normal, d the value at its centre. For the
      // plane x + 1 >= 0 and a centre at x = -1.5, d is -0.5: a half size of 0.6 keeps the box,
      // 0.4 rejects it.
      const float r = b.extents.x * std::fabs(p.x) + b.extents.y * std::fabs(p.y) + b.extents.z * std::fabs(p.z);
      const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
      if (d + r < 0.0f) return false;
    }
    return true;
  }
};

// Opaque items go nearest first so the depth test can reject what they hide; transparent ones go
// farthest first so blending layers correctly. The sorting order only decides between equal queues
// and distances, and the sub-mesh index settles the rest, keeping the order repeatable.
bool drawsBefore(const DrawItem& a, const DrawItem& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  const bool transparent = a.queue >= kTransparentQueueStart;
  if (a.distance != b.distance) return transparent ? a.distance > b.distance : a.distance < b.distance;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
  if (a.sequence != b.sequence) return a.sequence < b.sequence;
  return a.subMesh < b.subMesh;
}
}  // namespace

RenderPipeline::RenderPipeline(std::unique_ptr<RenderBackend> backend, std::unique_ptr<Window> window)
    : window_(std::move(window)), backend_(std::move(backend)) {}

// The backend goes first: its GPU objects belong to the window's context.
RenderPipeline::~RenderPipeline() { backend_.reset(); }

RenderPipeline* RenderPipeline::instance() { return gPipeline; }
void RenderPipeline::setInstance(RenderPipeline* p) { gPipeline = p; }

void RenderPipeline::prepareRenderers() {
  if (preparedFrame_ == frameCount_) return;
  // Stamped before the walk, so a renderer that draws a camera from its own prepareFrame does not
  // start the preparation again.
  preparedFrame_ = frameCount_;
  // A renderer may enable or disable others while preparing; walk a copy.
  const std::vector<Renderer*> list = RendererRegistry::all();
  for (Renderer* r : list) r->prepareFrame();
}

void RenderPipeline::buildPass(const Camera& camera, CameraPass& pass, std::vector<DrawItem>& items) {
  items.clear();
  std::vector<DrawItem>& found = unsorted_;
  found.clear();
  pass.camera = &camera;
  pass.cameraName = camera.name();
  pass.view = camera.worldToCameraMatrix();
  pass.projection = camera.projectionMatrix();
  pass.cameraPosition = camera.transform().position();
  pass.viewport = camera.pixelRect();
  pass.target = camera.targetTexture.get();
  pass.clearColor = camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox;
  pass.clearDepth = camera.clearFlags != CameraClearFlags::Nothing;
  pass.background = camera.backgroundColor;
  // Without a sun the defaults stay: black light travelling straight down.
  pass.lighting = {};
  if (const Light* sun = Light::sun()) {
    pass.lighting.sunDirection = sun->direction();
    pass.lighting.sunColor = sun->color * sun->intensity;
    // Intensity must not leak into the alpha, so it is set back to one.
    pass.lighting.sunColor.a = 1.0f;
  }
  pass.lighting.ambient = RenderSettings::ambientLight();

  // Projection times view takes world positions to clip space, so the planes are in world space
  // and can be tested against world bounds directly.
  const Frustum frustum(pass.projection * pass.view);
  const Vec3 camPos = pass.cameraPosition;
  const Vec3 forward = camera.transform().forward();
  const bool ortho = camera.orthographic;
  for (Renderer* r : RendererRegistry::all()) {
    if (!camera.cullingMask.contains(r->object().layer())) continue;
    // A renderer with nothing to draw is passed over before its box is worked out.
    if (!r->drawMesh()) continue;
    const Bounds b = r->bounds();
    if (!frustum.mayContain(b)) continue;
    // The first camera that may see the renderer triggers its costly work, such as rebuilding a
    // particle mesh; later cameras in the same frame reuse it, and a renderer outside every view
    // skips it.
    if (r->drawPreparedFrame_ != frameCount_) {
      r->drawPreparedFrame_ = frameCount_;
      r->prepareDraw();
    }
    // Asked again because prepareDraw may have filled or changed the mesh; a new particle mesh has
    // no vertices before it.
    const Mesh* mesh = r->drawMesh();
    if (!mesh || mesh->vertices().empty()) continue;
    // For a box 4 units ahead and 3 to the side, the orthographic key is 4 and the perspective key
    // is 5.
    const float distance = ortho ? Vec3::dot(b.center - camPos, forward) : Vec3::distance(b.center, camPos);
    const Mat4 model = r->drawMatrix();
    const int subMeshes = mesh->subMeshCount();
    bool drawn = false;
    for (int s = 0; s < subMeshes; ++s) {
      const Material* m = r->materialFor(s);
      if (!m || mesh->indices(s).empty()) continue;
      DrawItem it;
      it.renderer = r;
      it.mesh = mesh;
      it.subMesh = s;
      it.material = m;
      it.model = model;
      it.queue = m->renderQueue();
      it.distance = distance;
      it.sortingOrder = r->sortingOrder;
      it.sequence = r->creationSequence();
      found.push_back(it);
      drawn = true;
    }
    // Passing the frustum test is not enough to count as visible: at least one sub-mesh must have
    // been queued.
    if (drawn) r->visibleFrame_ = frameCount_;
  }
  // The order is worked out on indices: moving whole draw items (matrix and all) around the
  // sort costs more than the comparisons.
  order_.resize(found.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
  std::sort(order_.begin(), order_.end(),
            [&](std::uint32_t a, std::uint32_t b) { return drawsBefore(found[a], found[b]); });
  items.reserve(found.size());
  for (std::uint32_t i : order_) items.push_back(found[i]);
  // The pass only views the list, so it is valid until the list is next rebuilt; drawCamera
  // executes it at once for that reason.
  pass.items = items;
}

void RenderPipeline::drawCamera(const Camera& camera) {
  CameraPass pass;
  buildPass(camera, pass, items_);
  backend_->executePass(pass);
}

void RenderPipeline::renderCameras() {
  prepareRenderers();
  for (Camera* c : Camera::allCameras()) drawCamera(*c);
  // Camera passes bind their own targets; immediate drawing goes back where it was.
  backend_->setRenderTarget(immediateTarget);
}

void RenderPipeline::renderFrame() {
  // Raised first, so the stamps of the previous frame no longer match and the renderers are
  // prepared anew.
  ++frameCount_;
  backend_->beginFrame(Screen::width(), Screen::height());
  renderCameras();
  // The image is read before endFrame, since presenting may leave the back buffer undefined.
  if (!pendingScreenshot.empty()) writeScreenshot();
  backend_->endFrame();
}

// Draws at once, without beginning or ending a frame. The frame number stays as it is, so
// renderers already prepared under it are not prepared again.
void RenderPipeline::renderCamera(Camera& camera) {
  RenderPipeline* p = instance();
  if (!p) {
    log::error("Camera \"{}\": no renderer is installed", camera.name());
    return;
  }
  p->prepareRenderers();
  p->drawCamera(camera);
  p->backend_->setRenderTarget(p->immediateTarget);
}

bool RenderPipeline::renderCameraToCubemap(Camera& camera, Cubemap& cubemap, int faceMask) {
  RenderPipeline* p = instance();
  if (!p) {
    log::error("Camera \"{}\": no renderer is installed", camera.name());
    return false;
  }
  const int size = cubemap.size();
  // The face target is kept between calls and replaced only when the cubemap size differs.
  if (!p->cubeFaceTarget_ || p->cubeFaceTarget_->width() != size) {
    p->cubeFaceTarget_ = std::make_shared<RenderTexture>(size, size, true);
    p->cubeFaceTarget_->name = "cube face";
  }
  // Each face is a square 90 degree view along its axis. The camera's right runs along rising
  // i and its up along falling j, so picture pixel (i, size - 1 - j) (rows from the bottom) is
  // texel (i, j) and shows the direction cubeTexelDirection gives for it.
  struct FaceView {
    Vec3 forward, up;
  };
  static constexpr FaceView kViews[kCubeFaceCount] = {
      {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
      {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
  };
  Transform& t = camera.transform();
  const Quat rotation = t.rotation();
  const bool orthographic = camera.orthographic;
  const float fieldOfView = camera.fieldOfView;
  const Rect rect = camera.rect;
  // The camera is borrowed: its rotation, projection settings and target are saved here and must
  // be put back after the loop, which is why a failed face continues instead of returning.
  std::shared_ptr<RenderTexture> target = std::move(camera.targetTexture);
  camera.orthographic = false;
  camera.fieldOfView = 90.0f;
  camera.rect = {0, 0, 1, 1};
  camera.targetTexture = p->cubeFaceTarget_;
  p->prepareRenderers();
  bool ok = true;
  Texture2D picture(size, size);
  const auto bpp = static_cast<std::size_t>(bytesPerPixel(cubemap.format()));
  for (int f = 0; f < kCubeFaceCount; ++f) {
    // Bit f selects face f: a mask of 5 draws faces 0 and 2 and leaves the others' texels alone.
    if ((faceMask & (1 << f)) == 0) continue;
    t.setRotation(Quat::lookRotation(kViews[f].forward, kViews[f].up));
    p->drawCamera(camera);
    if (!p->backend_->readPixels(p->cubeFaceTarget_.get(), picture) || picture.width() != size ||
        picture.height() != size) {
      ok = false;
      continue;
    }
    const std::span<std::uint8_t> face = cubemap.faceData(f);
    const std::span<const std::uint8_t> rows = picture.data();
    const auto n = static_cast<std::size_t>(size);
    for (std::size_t j = 0; j < n; ++j) {
      // The picture's rows start at the bottom and the face's at the top. With a size of 4, face
      // row 0 reads from byte (4 - 1 - 0) * 4 * 4 = 48, the picture's last row.
      const std::size_t from = (n - 1 - j) * n * 4;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < bpp; ++c) face[(j * n + i) * bpp + c] = rows[from + i * 4 + c];
    }
  }
  t.setRotation(rotation);
  camera.orthographic = orthographic;
  camera.fieldOfView = fieldOfView;
  camera.rect = rect;
  camera.targetTexture = std::move(target);
  p->backend_->setRenderTarget(p->immediateTarget);
  cubemap.apply();
  if (!ok) log::error("Camera \"{}\": the cubemap faces could not be read back", camera.name());
  return ok;
}

void RenderPipeline::writeScreenshot() {
  // Taking the path out first clears the request, so a screenshot that fails is not tried again
  // every frame.
  const std::string path = std::exchange(pendingScreenshot, {});
  Texture2D image(1, 1);
  if (!backend_->readPixels(nullptr, image)) {
    log::error("Screenshot \"{}\": the screen could not be read", path);
    return;
  }
  // The screen's alpha says nothing useful; pictures are opaque.
  for (std::size_t i = 3; i < image.data().size(); i += 4) image.data()[i] = 255;
  std::error_code ec;
  // A bare file name has no parent, so there is no directory to create. An error from creating one
  // is not reported here; it shows up when the file cannot be written.
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!image.encodeToPngFile(path)) {
    log::error("Screenshot \"{}\": the file could not be written", path);
    return;
  }
  log::info("Screenshot written to \"{}\" ({}x{})", path, image.width(), image.height());
}

}  // namespace eng
