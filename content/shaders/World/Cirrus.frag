// World/Cirrus: thin streaks ("_MainTex", alpha = coverage) in the weather's cloud colour,
// scaled by "_Color"'s alpha so each preset sets how much high cloud it has.
#version 330 core
precision highp float;
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _ColorClouds; // = 1 1 1 1
out vec4 eng_FragColor;
void main() {
  vec4 t = texture(_MainTex, vUv);
  eng_FragColor = vec4(t.rgb * _ColorClouds.rgb * _Color.rgb, t.a * _Color.a);
}
