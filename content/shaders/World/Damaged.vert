// World/Damaged: World/Lit with the damage of a target: "_Damage" (0 intact, 1 wrecked) chars
// the surface in blotches that spread as the damage grows. At 0 it draws exactly as World/Lit.
// The lines "key: value" below are read by the engine: render queue, blending, depth writes,
// face culling, the detail level and the shader used when the level is above the maximum.
// queue: 2000
// blend: off
// zwrite: on
// cull: back
// level: 200
// fallback: World/Unlit
#version 330 core
in vec3 eng_Position;
in vec3 eng_Normal;
in vec2 eng_Uv;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _MainTex_ST;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vec4 view = eng_View * world;
  // The inverse transpose keeps normals perpendicular under non-uniform scale.
  vNormal = transpose(inverse(mat3(eng_Model))) * eng_Normal;
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = eng_Color;
  vWorld = world.xyz;
  gl_Position = eng_Projection * view;
}
