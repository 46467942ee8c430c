// Planes/LiveryMasks: paints a livery's colours through its two shape masks.
// Shape mask A ("_LowerMask") shares the surface out between colours 0, 1 and 2 by its red,
// green and blue channels (weights summing to less than one leave the rest to colour 0).
// Shape mask B (the pass's source, "_MainTex") lays colours 3, 4 and 5 over that by its red,
// green and blue channels where its alpha is set; without mask B the source is transparent.
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _LowerMask;
uniform sampler2D _MainTex;
uniform vec4 _Colors[8];
out vec4 eng_FragColor;
void main() {
  vec3 a = texture(_LowerMask, vUv).rgb;
  float rest = max(1.0 - a.g - a.b, 0.0);
  vec3 lower = _Colors[0].rgb * rest + _Colors[1].rgb * a.g + _Colors[2].rgb * a.b;
  vec4 b = texture(_MainTex, vUv);
  float sum = max(b.r + b.g + b.b, 1e-4);
  vec3 upper = (_Colors[3].rgb * b.r + _Colors[4].rgb * b.g + _Colors[5].rgb * b.b) / sum;
  eng_FragColor = vec4(mix(lower, upper, b.a), 1.0);
}
