// World/Road: "_MainTex" x "_Color" lit by the sun and the ambient colour like World/Lit, with
// its distance fog ("_ColorFog", "_ColorFogSun", "_FogStart", "_FogLength", "_FogHeight"). The
// vertex colour's alpha is the shoulder blend: 0 at the outer edges and at both ends of the lane,
// rising with the lane's height over the ground beside it, so a raised embankment shows and a
// flat road fades into the field.
#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _ColorSun;
uniform vec4 _SunDir;
uniform vec4 eng_Ambient;
uniform vec3 eng_CameraPos;
uniform float _FogStart;
uniform float _FogLength;
uniform float _FogHeight; // = 100
uniform vec4 _ColorFog;
uniform vec4 _ColorFogSun; // = 0 0 0 0
out vec4 eng_FragColor;
void main() {
  vec4 albedo = texture(_MainTex, vUv) * _Color;
  // The lane (texture rows 0.25 to 0.75) is solid wherever its edges carry the least blend of
  // 0.2, and fades only towards the strip's two ends; the shoulders show as much as the blend.
  float lane = 1.0 - smoothstep(0.24, 0.26, abs(vUv.y - 0.5));
  float cover = mix(vColor.a, smoothstep(0.0, 0.2, vColor.a), lane);
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 rgb = albedo.rgb * vColor.rgb * (eng_Ambient.rgb + _ColorSun.rgb * diffuse);
  if (_FogLength > 0.0) {
    float f = clamp((length(vWorld - eng_CameraPos) - _FogStart) / _FogLength, 0.0, 1.0);
    float above = max(vWorld.y - _FogHeight, 0.0) / max(_FogHeight, 1.0);
    f /= 1.0 + 0.15 * above;
    vec3 look = normalize(vWorld - eng_CameraPos + vec3(0.0, 0.0, 1e-6));
    vec3 fogSun = _ColorFogSun.a > 0.0 ? _ColorFogSun.rgb : _ColorFog.rgb;
    vec3 fog = mix(_ColorFog.rgb, fogSun, pow(max(dot(look, toSun), 0.0), 6.0));
    rgb = mix(rgb, fog, f);
  }
  eng_FragColor = vec4(rgb, albedo.a * cover);
}
