// World/Transparent: "_MainTex" x "_Color" x vertex colour; alpha decides the coverage.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
out vec4 eng_FragColor;
void main() { eng_FragColor = texture(_MainTex, vUv) * _Color * vColor; }
