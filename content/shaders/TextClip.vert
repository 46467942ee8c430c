// TextClip: Text inside a clipping rectangle in world units ("_ClipMinX" .. "_ClipMaxY").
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
out vec2 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vWorld = world.xy;
  vUv = eng_Uv;
  vColor = eng_Color;
  gl_Position = eng_Projection * eng_View * world;
}
