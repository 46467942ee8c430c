// World/PlaneShadow: a plane's top-view shadow picture on the ground below it or on the hangar
// floor, darkening what lies under it by the picture's alpha. Both faces draw, so the quad's
// turn (it follows the ground's normal and the plane's heading) never hides it.
// Engine-read settings:
// queue: 2900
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
void main() {
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
