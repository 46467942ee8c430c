// Planes/LiveryDecal: the decal picture "_MainTex" over the painted livery by its alpha.
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 eng_FragColor;
void main() {
  eng_FragColor = texture(_MainTex, vUv);
}
