// World/DistantCloud: the bank's picture tinted by the weather's cloud colour and pulled toward
// the horizon colour "_ColorFog" by "_Haze", as far things are.
#version 330 core
precision highp float;
in vec2 vUv;
in float vShade;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _ColorClouds; // = 1 1 1 1
uniform vec4 _ColorFog;
uniform float _Haze; // = 0.4
out vec4 eng_FragColor;
void main() {
  vec4 t = texture(_MainTex, vUv);
  vec3 rgb = t.rgb * _ColorClouds.rgb * _Color.rgb * (0.85 + 0.15 * vShade);
  if (_ColorFog.a > 0.0) rgb = mix(rgb, _ColorFog.rgb, _Haze);
  eng_FragColor = vec4(rgb, t.a * _Color.a);
}
