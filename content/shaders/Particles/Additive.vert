// Particles/Additive: camera-facing particle quads, added to what is behind them (fire, sparks).
// Each vertex carries its particle's centre; the second uv holds the corner's offset in view
// units, added after the view transform so the quad always faces the camera.
// Engine-read settings:
// queue: 3000
// blend: additive
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
in vec2 eng_Uv2;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _MainTex_ST;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 view = eng_View * eng_Model * vec4(eng_Position, 1.0);
  view.xy += eng_Uv2;
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = eng_Color;
  gl_Position = eng_Projection * view;
}
