// World/SkySun: "_MainTex" x "_Color", added to what is behind it.
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
out vec4 eng_FragColor;
void main() {
  eng_FragColor = texture(_MainTex, vUv) * _Color;
}
