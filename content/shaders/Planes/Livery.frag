// Planes/Livery: the livery texture "_ColorTex" (painted by the livery manager) x "_Color", lit
// by one directional light plus ambient, like World/Lit.
// "_SunDir" is the direction the sunlight travels and "_ColorSun" its colour (both from the
// scene's Light unless set as globals). Fog blends toward "_ColorFog" from "_FogStart" over
// "_FogLength" units of camera distance; a length of 0 turns fog off. Looking toward the sun the
// fog takes on "_ColorFogSun" (unset, alpha 0: the plain fog colour). The fog lies thickest near
// the ground: above "_FogHeight" it thins out with height, so planes high up stay clear longer.
// A faint gloss adds "_SkyGloss" of the scene's environment cubemap "_SkyCube" along the view
// reflected about the surface; scenes without one have a black cube there, so nothing is added.
#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D _ColorTex;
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
uniform samplerCube _SkyCube;
uniform float _SkyGloss; // = 0.08
out vec4 eng_FragColor;
void main() {
  vec4 albedo = vec4(texture(_ColorTex, vUv).rgb, 1.0) * _Color;
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 rgb = albedo.rgb * (eng_Ambient.rgb + _ColorSun.rgb * diffuse);
  vec3 view = normalize(vWorld - eng_CameraPos + vec3(0.0, 0.0, 1e-6));
  rgb += _SkyGloss * texture(_SkyCube, reflect(view, n)).rgb;
  if (_FogLength > 0.0) {
    // The distance per pixel: across a large face the corners are far off while its middle is near.
    float f = clamp((length(vWorld - eng_CameraPos) - _FogStart) / _FogLength, 0.0, 1.0);
    float above = max(vWorld.y - _FogHeight, 0.0) / max(_FogHeight, 1.0);
    f /= 1.0 + 0.15 * above;
    vec3 fogSun = _ColorFogSun.a > 0.0 ? _ColorFogSun.rgb : _ColorFog.rgb;
    vec3 fog = mix(_ColorFog.rgb, fogSun, pow(max(dot(view, toSun), 0.0), 6.0));
    rgb = mix(rgb, fog, f);
  }
  eng_FragColor = vec4(rgb, albedo.a);
}
