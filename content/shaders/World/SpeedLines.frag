// World/SpeedLines: dashes streaming along each streak. "_SpeedY" is the scroll (negative runs
// them the other way, for the rear view), "_SpeedA" the strength (the throttle above cruise);
// the streaks thin out toward their far end so no hard tip shows.
#version 330 core
precision highp float;
in vec2 vUv;
in float vDepth;
uniform vec4 _Color; // = 1 1 1 1
uniform float _SpeedY;
uniform float _SpeedA;
out vec4 eng_FragColor;
void main() {
  float dash = fract(vUv.y * 3.0 + _SpeedY * 2.0);
  float a = smoothstep(0.0, 0.25, dash) * (1.0 - smoothstep(0.45, 0.7, dash));
  float farFade = 1.0 - clamp(vDepth / 300.0, 0.0, 1.0);
  float strength = clamp(_SpeedA, 0.0, 1.0);
  eng_FragColor = vec4(_Color.rgb * a * farFade * strength * _Color.a, 1.0);
}
