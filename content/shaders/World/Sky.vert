// World/Sky: the sky dome around the viewer, drawn before everything else without writing depth,
// so the world and the sun disc draw over it. The colour comes from the direction alone.
// Engine-read settings:
// queue: 1000
// blend: off
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
out vec3 vWorld;
void main() {
  vec4 world = eng_Model * vec4(eng_Position, 1.0);
  vWorld = world.xyz;
  gl_Position = eng_Projection * eng_View * world;
}
