// World/SpeedLines: the thin streaks around the viewpoint while the flown plane boosts, added to
// what is behind them. The streaks' texture coordinates run along their length; the fragment
// stage scrolls dashes along them by "_SpeedY" and fades them by "_SpeedA".
// Engine-read settings:
// queue: 3100
// blend: additive
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
out vec2 vUv;
out float vDepth;
void main() {
  vUv = eng_Uv;
  vDepth = eng_Position.z;
  gl_Position = eng_Projection * eng_View * eng_Model * vec4(eng_Position, 1.0);
}
