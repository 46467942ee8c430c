// World/Tree: the forest's billboard trees. Every tree arrives as two coinciding base vertices and
// two coinciding top vertices; this shader pulls each pair apart sideways so the tree becomes a
// quad standing upright on its base and turned towards the camera. The sideways direction is the
// global "_CameraRight" laid flat (trees do not lean when the camera banks). Vertex colour alpha
// says the side: 1 goes to the right, 0 to the left; red carries the tree's height as
// height / (5 * "_SpriteNum"), so the width is red * 5 * "_SpriteNum" * "_Width" metres ("_Width"
// 1: as wide as the tree is tall, the widest the forest's mesh bounds allow for).
// Engine-read settings:
// queue: 3000
// blend: alpha
// zwrite: on
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _MainTex_ST;
uniform vec4 _CameraRight;
uniform float _SpriteNum; // = 3
uniform float _Width; // = 1
out vec2 vUv;
out float vSide;
out vec3 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vec3 right = vec3(_CameraRight.x, 0.0, _CameraRight.z);
  // Unset (or looking straight down): fall back to the world's x axis.
  right = dot(right, right) > 1e-6 ? normalize(right) : vec3(1.0, 0.0, 0.0);
  float width = eng_Color.r * 5.0 * max(_SpriteNum, 1.0) * clamp(_Width, 0.0, 1.0);
  world.xyz += right * (eng_Color.a - 0.5) * width;
  vUv = eng_Uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vSide = eng_Color.a;
  vWorld = world.xyz;
  gl_Position = eng_Projection * (eng_View * world);
}
