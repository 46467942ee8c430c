// UI/Unlit: "_MainTex" x "_Color" x vertex colour; the global "_buttonAlpha" (1 unless set)
// fades every interface image at once.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform float _buttonAlpha; // = 1
out vec4 eng_FragColor;
void main() {
  vec4 c = texture(_MainTex, vUv) * _Color * vColor;
  eng_FragColor = vec4(c.rgb, c.a * _buttonAlpha);
}
