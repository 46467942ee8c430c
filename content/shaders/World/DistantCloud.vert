// World/DistantCloud: the ring of cloud banks on the horizon. The panels follow the viewer with
// the sky and are drawn right after the sky dome, without writing depth, so everything of the
// world draws over them. The vertex colour carries the corner code of the cloud quads; red is the
// corner's brightness.
// Engine-read settings:
// queue: 1100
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
out vec2 vUv;
out float vShade;
void main() {
  vUv = eng_Uv;
  vShade = eng_Color.r;
  gl_Position = eng_Projection * (eng_View * (eng_Model * vec4(eng_Position, 1.0)));
}
