// World/House: the house atlas x vertex colour, lit by one directional light plus ambient. The
// rows leave walls white and give each roof stretch its colour, so the colour tints only the
// roofs; the ridge is blended towards white by the roof colour's alpha. "_HueColor" (the
// climate's town tint, alpha 0 when unset) pulls the walls toward it by its alpha. Sun and fog
// as in World/Lit.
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
uniform vec4 _HueColor; // = 1 1 1 0
out vec4 eng_FragColor;
void main() {
  vec4 tex = texture(_MainTex, vUv);
  tex.rgb = mix(tex.rgb, tex.rgb * _HueColor.rgb, _HueColor.a);
  vec4 albedo = tex * _Color * vColor;
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 rgb = albedo.rgb * (eng_Ambient.rgb + _ColorSun.rgb * diffuse);
  if (_FogLength > 0.0) {
    // The distance per pixel: across a large face the corners are far off while its middle is near.
    float f = clamp((length(vWorld - eng_CameraPos) - _FogStart) / _FogLength, 0.0, 1.0);
    float above = max(vWorld.y - _FogHeight, 0.0) / max(_FogHeight, 1.0);
    f /= 1.0 + 0.15 * above;
    vec3 look = normalize(vWorld - eng_CameraPos + vec3(0.0, 0.0, 1e-6));
    vec3 fogSun = _ColorFogSun.a > 0.0 ? _ColorFogSun.rgb : _ColorFog.rgb;
    vec3 fog = mix(_ColorFog.rgb, fogSun, pow(max(dot(look, toSun), 0.0), 6.0));
    rgb = mix(rgb, fog, f);
  }
  eng_FragColor = vec4(rgb, albedo.a);
}
