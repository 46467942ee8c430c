// Planes/LiveryMasks: the base pass of a livery texture, drawn as a full-texture pass.
// queue: 2000
// blend: off
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
out vec2 vUv;
void main() {
  vUv = eng_Uv;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
