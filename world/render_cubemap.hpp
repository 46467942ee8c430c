// RenderCubemap: the scene's small environment cubemap, the global shader texture "_SkyCube".
//
// A few frames after it starts (`skipFrames`, waiting one frame per count) the component renders
// the scene around `cameraPos` (its own object when unset) into the process-wide cubemap, 16 x 16
// per face, of the layers "Sky", "Ground" and "Hangar": a temporary "CubemapCamera" object looks
// along each axis and is destroyed again. In a mission two white spots are painted into the side
// faces and the top, then every face is blurred twice and the result is uploaded and made
// "_SkyCube". While it renders, `inside` is shown and `outside` hidden (only when both are set;
// afterwards both are as they were, normally inside hidden and outside shown); after the render
// the component's own renderer is switched off.
//
// The cubemap is 24-bit colour without mipmaps; the first render creates it and every later
// RenderCubemap (of any scene) draws into the same one.
#pragma once

#include <memory>

#include "engine/render/texture.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Camera;
}

class RenderCubemap : public eng::Component {
  ENG_COMPONENT(RenderCubemap, eng::Component)
 public:
  static constexpr int kRenderedSize = 16;
  static constexpr const char* kGlobalName = "_SkyCube";

  // ---- content fields ----
  int skipFrames = 5;                    // frames to wait after start
  eng::Ref<eng::SceneObject> cameraPos;  // where the cubemap is taken from (none: this object)
  int cubemapSize = 128;                 // edge; set to 16 right before the render
  eng::Ref<eng::SceneObject> inside;     // shown while rendering
  eng::Ref<eng::SceneObject> outside;    // hidden while rendering
  eng::Ref<eng::Camera> cam;             // the cubemap camera while it exists

  // ---- static state ----
  static inline std::shared_ptr<eng::Cubemap> cubemap;
  // Forgets the cubemap (tests; a new process starts without one).
  static void resetStatics() { cubemap.reset(); }

  // Renders, paints, blurs and publishes the cubemap, then switches the own renderer off.
  void RenderCM();
  // Steps 1 to 10 of a render for the faces of `faceMask` (bit n for face n).
  void UpdateWholeCubemapNow(int faceMask);
  // Pixel (x, y) of a face of the static cubemap becomes the mean of itself and its neighbours
  // at x + 1, y + 1 and both, written in place. Nothing without a cubemap.
  void BlurPixel(int face, int x, int y);

  // The two passes of BlurPixel over a cubemap's faces (x outer, y inner, 0 to edge - 2; faces
  // +X, +Z, -X, -Z, +Y, -Y); the last row and column are read, never written.
  static void BlurTwice(eng::Cubemap& target);
  // The two white spots (x 2 to 4, y 2 to 3 and x 10 to 12, y 5 to 7) on +X, +Z, -X, -Z and +Y.
  static void PaintSpots(eng::Cubemap& target);

  void start() override;

 private:
  eng::Task Begin();
};
