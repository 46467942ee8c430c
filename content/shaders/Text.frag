// Text: colour "_Color" x vertex colour; coverage (alpha) from the atlas's red channel.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
out vec4 eng_FragColor;
void main() {
  vec4 c = _Color * vColor;
  eng_FragColor = vec4(c.rgb, c.a * texture(_MainTex, vUv).r);
}
