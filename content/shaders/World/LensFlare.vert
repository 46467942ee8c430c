// World/LensFlare: the lens flare, five pictures of a 2 x 2 atlas strung along the line from the
// sun through the middle of the view. The flare object stands a few metres from the viewer toward
// the sun; each element keeps its own size (the mesh's corners) and is moved along that line by
// its vertex colour's alpha: 0 at the sun, 1 mirrored across the middle. "_FlareDir" is the sun's
// way of shining seen in the view (camera right and up), "_FlareMul" how straight the camera looks
// along it; the flare is brightest when looking into the sun.
// Engine-read settings:
// queue: 3100
// blend: additive
// zwrite: off
// cull: off
#version 330 core
in vec3 eng_Position;
in vec2 eng_Uv;
in vec4 eng_Color;
uniform mat4 eng_Model;
uniform mat4 eng_View;
uniform mat4 eng_Projection;
uniform vec4 _FlareDir;
uniform float _FlareMul;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 centre = eng_View * eng_Model * vec4(0.0, 0.0, 0.0, 1.0);
  // The sun lies against its light: -_FlareDir in view units per metre of distance.
  float dist = length(centre.xyz);
  vec2 across = 2.0 * eng_Color.a * _FlareDir.xy * dist;
  vec4 view = centre;
  view.xy += across + eng_Position.xy;
  vUv = eng_Uv;
  vColor = vec4(eng_Color.rgb * _FlareMul, 1.0);
  gl_Position = eng_Projection * view;
}
