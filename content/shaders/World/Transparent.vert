// World/Transparent: see-through world surfaces (glass, smoke, markers), unlit, alpha blended
// and drawn back to front after everything opaque, fading into the fog with distance.
// Engine-read settings:
// queue: 3000
// blend: alpha
// zwrite: off
// cull: back
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _MainTex_ST;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vec4 view = eng_View * world;
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = eng_Color;
  vWorld = world.xyz;
  gl_Position = eng_Projection * view;
}
