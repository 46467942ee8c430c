// World/Road: the road and railway strips laid over the terrain. The lane is drawn opaque by its
// texture; the vertex colour's alpha fades the strip out towards the shoulders' outer edges, so
// the strip melts into the ground it lies on. Drawn after the opaque ground, without depth
// writes, and pulled slightly towards the camera so the strip never flickers with the terrain it
// lies on.
// queue: 2450
// blend: alpha
// zwrite: off
// cull: back
// level: 200
// fallback: World/Lit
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
  vNormal = transpose(inverse(mat3(eng_Model))) * eng_Normal;
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = eng_Color;
  vWorld = world.xyz;
  // Half a metre nearer the eye: enough against the terrain's depth, too little to show.
  view.xyz *= max(1.0 - 0.5 / max(length(view.xyz), 1.0), 0.0);
  gl_Position = eng_Projection * view;
}
