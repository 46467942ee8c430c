// TestShader: the start-up probe of what the graphics hardware can draw.
//
// On an object with a camera: when it starts it renders the camera into a 32 x 32 picture, reads
// the pixel at (5, 5) and sets GraphicQuality::maxShadersLOD to 300 when its red + green + blue
// exceeds 0.1, else to 200 (a black probe means the richer shaders did not draw). It logs the
// result and removes its object.
#pragma once

#include "engine/scene/reflect.hpp"

class TestShader : public eng::Component {
  ENG_COMPONENT(TestShader, eng::Component)
 public:
  static constexpr int kProbeSize = 32;
  static constexpr int kSampleX = 5, kSampleY = 5;

  void start() override;
};
