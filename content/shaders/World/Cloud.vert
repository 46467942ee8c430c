// World/Cloud: the close clouds. All four vertices of a cloud sit at its centre; the corner code
// in the vertex colour says which corner each one is, and this shader spreads them into a quad of
// 2 x "_Size" metres facing the camera (in view space, so a banking camera banks the clouds too).
// Blue and green of the code give the corner: x = 2 (b + g - 1), y = 2 (b - g); red is the
// corner's brightness (the lower left is the darkest) and alpha how much sun it catches.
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
uniform float _Size; // = 600
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vec4 view = eng_View * world;
  vec2 corner = vec2(2.0 * (eng_Color.b + eng_Color.g - 1.0), 2.0 * (eng_Color.b - eng_Color.g));
  view.xy += corner * _Size;
  vUv = eng_Uv;
  vColor = eng_Color;
  vWorld = world.xyz;
  gl_Position = eng_Projection * view;
}
