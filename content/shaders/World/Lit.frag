// World/Lit: "_MainTex" x "_Color" x vertex colour, lit by one directional light plus ambient.
// "_SunDir" is the direction the sunlight travels and "_ColorSun" its colour (both from the
// scene's Light unless set as globals). Fog blends toward "_ColorFog" from "_FogStart" over
// "_FogLength" units of camera distance; a length of 0 turns fog off.
#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vDistance;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _ColorSun;
uniform vec4 _SunDir;
uniform vec4 eng_Ambient;
uniform float _FogStart;
uniform float _FogLength;
uniform vec4 _ColorFog;
out vec4 eng_FragColor;
void main() {
  vec4 albedo = texture(_MainTex, vUv) * _Color * vColor;
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 rgb = albedo.rgb * (eng_Ambient.rgb + _ColorSun.rgb * diffuse);
  if (_FogLength > 0.0) {
    float f = clamp((vDistance - _FogStart) / _FogLength, 0.0, 1.0);
    rgb = mix(rgb, _ColorFog.rgb, f);
  }
  eng_FragColor = vec4(rgb, albedo.a);
}
