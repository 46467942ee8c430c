// World/PlaneShadow: "_Color" (the shadow's tint) with the alpha of "_MainTex" x "_Color".
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 0 0 0 1
out vec4 eng_FragColor;
void main() { eng_FragColor = vec4(_Color.rgb, texture(_MainTex, vUv).a * _Color.a); }
