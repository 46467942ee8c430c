// World/ColorStyle: grades the world picture of "_MainTex" for one colour style.
// "_gain" is the exposure: 3 leaves the tones as drawn; lower values darken the shadows and
// middle tones while white stays white (the picture closes down a little toward the sun).
// Then the colours are pulled toward grey by "_Saturation" (1 unchanged), multiplied by
// "_Color", raised by "_Lift", and the corners darkened by "_Vignette" (0 none).
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform float _gain; // = 3
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _Lift; // = 0 0 0 0
uniform float _Saturation; // = 1
uniform float _Vignette; // = 0
out vec4 eng_FragColor;
void main() {
  vec3 c = clamp(texture(_MainTex, vUv).rgb, 0.0, 1.0);
  c = pow(c, vec3(3.0 / max(_gain, 0.5)));
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(grey), c, _Saturation);
  c = c * _Color.rgb + _Lift.rgb;
  vec2 e = vUv - 0.5;
  c *= 1.0 - _Vignette * dot(e, e) * 2.0;
  eng_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
