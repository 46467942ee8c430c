// UI/Progress: a gauge bar of the flight interface, filled from its left edge up to "_progress"
// (0 empty, 1 full), alpha blended over the view like the other interface images.
// Engine-read settings:
// queue: 3000
// blend: alpha
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = eng_Uv;
  vColor = eng_Color;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
