// UI/Unlit: interface images, alpha blended, drawn in order without depth writes.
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
uniform vec4 _MainTex_ST;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = eng_Color;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
