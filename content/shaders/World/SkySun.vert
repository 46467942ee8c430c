// World/SkySun: the sun or moon disc, a picture added to the sky behind it, never fogged. It is
// drawn after the opaque world, which hides it behind hills, and before the other see-through
// surfaces.
// Engine-read settings:
// queue: 2900
// blend: additive
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _MainTex_ST;
out vec2 vUv;
void main() {
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
