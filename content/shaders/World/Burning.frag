// World/Burning: World/Lit with a spreading fire: the alpha of "_Color1" (0 none, 1 all) chars
// the surface and lets "_Color1"'s colour glow, unlit, along the edge of the burn.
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
uniform vec4 _Color1; // = 1 0.45 0.1 0
out vec4 eng_FragColor;
// Value noise on a world-space lattice: blotches a few metres across that stay put on the model.
float hash3(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float blotch(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x), mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x), f.y);
  float b = mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x), mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}
void main() {
  vec4 albedo = texture(_MainTex, vUv) * _Color * vColor;
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 rgb = albedo.rgb * (eng_Ambient.rgb + _ColorSun.rgb * diffuse);
  float fire = clamp(_Color1.a, 0.0, 1.0);
  if (fire > 0.0) {
    // The burn eats the fabric in blotches; their rims glow in the fire colour, unlit.
    float n = 0.65 * blotch(vWorld * 0.12) + 0.35 * blotch(vWorld * 0.5);
    float burnt = smoothstep(1.0 - fire, 1.06 - fire, n);
    float rim = burnt * (1.0 - smoothstep(1.06 - fire, 1.14 - fire, n));
    rgb = mix(rgb, vec3(0.05, 0.045, 0.04), 0.92 * burnt) + _Color1.rgb * (0.08 * burnt + 1.1 * rim);
  }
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
