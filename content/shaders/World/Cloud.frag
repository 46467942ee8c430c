// World/Cloud: the atlas cell ("_MainTex", alpha = coverage) tinted by the weather's cloud colour
// "_ColorClouds" (its alpha is the cloud cover's opacity) and lit toward the sun colour
// "_ColorSun" by the corner's code. Far clouds fade into the fog colour as World/Lit's surfaces do,
// but never wholly: a cloud in the fog still shows against the sky.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _ColorClouds; // = 1 1 1 1
uniform vec4 _ColorSun; // = 1 1 1 1
uniform vec3 eng_CameraPos;
uniform float _FogStart;
uniform float _FogLength;
uniform vec4 _ColorFog;
uniform float _FogShare; // = 0.5
out vec4 eng_FragColor;
void main() {
  vec4 t = texture(_MainTex, vUv);
  vec3 light = mix(vec3(1.0), _ColorSun.rgb, clamp(vColor.a, 0.0, 1.0) * 0.4) * (0.75 + 0.25 * vColor.r);
  vec4 c = vec4(t.rgb * _ColorClouds.rgb * _Color.rgb * light, t.a * _ColorClouds.a * _Color.a);
  if (_FogLength > 0.0) {
    float f = clamp((length(vWorld - eng_CameraPos) - _FogStart) / _FogLength, 0.0, 1.0);
    c.rgb = mix(c.rgb, _ColorFog.rgb, f * _FogShare);
  }
  eng_FragColor = c;
}
