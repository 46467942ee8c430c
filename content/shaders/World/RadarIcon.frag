// World/RadarIcon: one symbol of the icon atlas (white rim in the colour channels, the whole
// symbol in alpha) tinted by "_Color". The colour's alpha is the target's health: the inside
// of the symbol is filled from the foot up to that share of its height; at 0 only the rim shows.
#version 330 core
precision highp float;
in vec2 vUv;
in float vHeight;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 0
out vec4 eng_FragColor;
void main() {
  vec4 t = texture(_MainTex, vUv);
  float rim = t.r * t.a;
  float inside = t.a * (1.0 - t.r);
  // The symbols' insides span about 0.15 to 0.85 of the cell's height.
  float level = 0.15 + 0.7 * clamp(_Color.a, 0.0, 1.0);
  float filled = _Color.a > 0.0 ? 1.0 - smoothstep(level - 0.01, level + 0.01, vHeight) : 0.0;
  float a = max(rim, inside * filled * 0.7);
  if (a <= 0.0) discard;
  eng_FragColor = vec4(_Color.rgb, a);
}
