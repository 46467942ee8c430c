// World/RadarIcon: target icons over the world, unlit and alpha blended after everything
// opaque, seen from both sides; hills in front of a target still cover its icon.
// Engine-read settings:
// queue: 3100
// blend: alpha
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
out float vHeight;
void main() {
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  // Height inside the icon, 0 at its foot and 1 at its top, whatever atlas column is shown.
  vHeight = eng_Uv.y;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
