// World/LensFlare: the atlas picture ("_MainTex") tinted by the element's colour and added.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
out vec4 eng_FragColor;
void main() {
  vec4 c = texture(_MainTex, vUv);
  eng_FragColor = vec4(c.rgb * c.a * vColor.rgb, 1.0);
}
