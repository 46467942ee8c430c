// World/Transparent: "_MainTex" x "_Color" x vertex colour; alpha decides the coverage. The colour
// fades into the fog as World/Lit's does ("_ColorFog", "_ColorFogSun" toward the sun, "_FogStart",
// "_FogLength", thinning above "_FogHeight"); the coverage stays.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform vec4 _SunDir;
uniform vec3 eng_CameraPos;
uniform float _FogStart;
uniform float _FogLength;
uniform float _FogHeight; // = 100
uniform vec4 _ColorFog;
uniform vec4 _ColorFogSun; // = 0 0 0 0
out vec4 eng_FragColor;
void main() {
  vec4 c = texture(_MainTex, vUv) * _Color * vColor;
  if (_FogLength > 0.0) {
    // The distance per pixel: across a large face the corners are far off while its middle is near.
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
