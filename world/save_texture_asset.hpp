// SaveTextureAsset: an editor-time tool that kept a camera's picture as an asset. The game keeps
// the component so scenes that carry it load, but it does nothing: start, the per-frame step and
// SavePlaneAsset are empty.
#pragma once

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Camera;
}

class SaveTextureAsset : public eng::Component {
  ENG_COMPONENT(SaveTextureAsset, eng::Component)
 public:
  // ---- content fields ----
  eng::Ref<eng::Camera> cam;

  void SavePlaneAsset() {}
};
