// World/Tree: the atlas picture ("_MainTex", one tree per cell, alpha = coverage) lit by the side
// colours the forest's light evaluation publishes: "_PalmLightL" on the left edge, "_PalmLightR"
// on the right, blended across the tree. Without them (a scene with no light evaluator) the
// picture shows as it is. Texels below "_Cutoff" coverage are dropped, so trees write depth only
// where they are solid and their soft edges blend over what lies behind. The colour fades into
// the fog as World/Lit's does.
#version 330 core
precision highp float;
in vec2 vUv;
in float vSide;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform float _Cutoff; // = 0.35
uniform vec4 _PalmLightL;
uniform vec4 _PalmLightR;
uniform vec4 _SunDir;
uniform vec3 eng_CameraPos;
uniform float _FogStart;
uniform float _FogLength;
uniform float _FogHeight; // = 100
uniform vec4 _ColorFog;
uniform vec4 _ColorFogSun; // = 0 0 0 0
out vec4 eng_FragColor;
void main() {
  vec4 c = texture(_MainTex, vUv) * _Color;
  if (c.a < _Cutoff) discard;
  bool lit = _PalmLightL.a > 0.0 || _PalmLightR.a > 0.0;
  vec3 light = lit ? mix(_PalmLightL.rgb, _PalmLightR.rgb, clamp(vSide, 0.0, 1.0)) : vec3(1.0);
  c.rgb *= light;
  if (_FogLength > 0.0) {
    float f = clamp((length(vWorld - eng_CameraPos) - _FogStart) / _FogLength, 0.0, 1.0);
    float above = max(vWorld.y - _FogHeight, 0.0) / max(_FogHeight, 1.0);
    f /= 1.0 + 0.15 * above;
    vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
    vec3 look = normalize(vWorld - eng_CameraPos + vec3(0.0, 0.0, 1e-6));
    vec3 fogSun = _ColorFogSun.a > 0.0 ? _ColorFogSun.rgb : _ColorFog.rgb;
    vec3 fog = mix(_ColorFog.rgb, fogSun, pow(max(dot(look, toSun), 0.0), 6.0));
    c.rgb = mix(c.rgb, fog, f);
  }
  eng_FragColor = c;
}
