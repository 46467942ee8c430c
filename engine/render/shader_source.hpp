// The two resource kinds a shader is read from: "<name>.vert" and "<name>.frag" under
// content/shaders/. Internal to the render module.
#pragma once

#include <string>

namespace eng {

struct VertexShaderText {
  std::string text;
};
struct FragmentShaderText {
  std::string text;
};

}  // namespace eng
