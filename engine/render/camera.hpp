// Camera: a view into the world, drawn into the screen (or a render texture) each frame.
//
// The camera looks along its object's forward axis (+z), x right, y up. Cameras are drawn in
// order of depth (lower first); each draws the renderers whose object layer is in its culling
// mask. Screen coordinates are pixels with the origin at the bottom-left of the screen (or of
// the target texture); viewport coordinates are 0..1 across the camera's own rectangle.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/mat4.hpp"
#include "engine/math/ray.hpp"
#include "engine/math/rect.hpp"
#include "engine/render/field_codecs.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

// What a camera does to its rectangle before drawing. Skybox clears like SolidColor (there is
// no sky box drawing); Depth clears only depth, so the camera draws over what is there.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  ENG_COMPONENT(Camera, Component)
 public:
  ~Camera() override;

  // ---- content fields ----
  bool orthographic = false;
  float fieldOfView = 60.0f;      // vertical, degrees, (0, 180)
  float orthographicSize = 5.0f;  // half the vertical extent, world units
  float nearClip = 0.3f;          // world units, > 0
  float farClip = 1000.0f;        // world units, > nearClip
  float depth = 0.0f;             // draw order: lower first; ties in creation order
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  LayerMask cullingMask = LayerMask::all();      // content: layer names, or a number
  std::shared_ptr<RenderTexture> targetTexture;  // none: the screen
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};             // viewport on the target, fractions 0..1

  // ---- geometry ----
  // Pixel size of what the camera draws into: the target texture, else the screen.
  [[nodiscard]] int targetWidth() const;
  [[nodiscard]] int targetHeight() const;
  // The camera's rectangle in target pixels (origin bottom-left).
  [[nodiscard]] Rect pixelRect() const;
  [[nodiscard]] int pixelWidth() const;
  [[nodiscard]] int pixelHeight() const;
  // Width / height of pixelRect() (1 when degenerate).
  [[nodiscard]] float aspect() const;
  // View to clip space (OpenGL conventions: depth -1 at near, +1 at far).
  [[nodiscard]] Mat4 projectionMatrix() const;
  // World to view: the inverse of the object's position and rotation (scale ignored).
  [[nodiscard]] Mat4 worldToCameraMatrix() const;
  [[nodiscard]] Mat4 cameraToWorldMatrix() const;

  // A ray through a screen pixel (z ignored), starting on the near plane: from the camera
  // outward for perspective, along the forward axis for orthographic cameras.
  [[nodiscard]] Ray screenPointToRay(const Vec3& screenPixel) const;
  // x, y in screen pixels; z = distance in front of the camera along its forward axis.
  [[nodiscard]] Vec3 worldToScreenPoint(const Vec3& world) const;
  // The inverse: z is the distance in front of the camera along its forward axis.
  [[nodiscard]] Vec3 screenToWorldPoint(const Vec3& screen) const;
  // The same in viewport coordinates (0..1 over pixelRect()).
  [[nodiscard]] Vec3 worldToViewportPoint(const Vec3& world) const;
  [[nodiscard]] Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  [[nodiscard]] Ray viewportPointToRay(const Vec3& viewport) const;

  // Draws this camera now into its target (also when disabled), outside the frame order.
  void render();
  // Draws this camera now from its position into the faces of `faceMask` (bit n for face n,
  // see CubeFace) of a cubemap: one square 90 degree view per face at the cubemap's edge, read
  // back into the faces in memory (so code can paint over them) and applied. Texel (i, j) of
  // face f shows the world along cubeTexelDirection(f, i, j, size). The camera's own rotation,
  // projection, rectangle and target are left as they were. False (logged) when a face could
  // not be read back.
  bool renderToCubemap(Cubemap& cubemap, int faceMask = kAllCubeFaces);

  // The first enabled camera on an active object tagged "MainCamera", or nullptr.
  [[nodiscard]] static Camera* main();
  // Every enabled camera on an active object, ordered by depth then creation.
  [[nodiscard]] static std::vector<Camera*> allCameras();

  void onEnable() override;
  void onDisable() override;

 private:
  bool registered_ = false;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::CameraClearFlags, {"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3});
