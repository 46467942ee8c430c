// World/Burning: World/Lit with a spreading fire: the alpha of "_Color1" (0 none, 1 all) chars the
// surface and lets "_Color1"'s colour glow through the charred blotches, by itself, unlit.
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
