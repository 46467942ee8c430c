// World/Terrain: "_MainTex" is the surface of the material's own sub-mesh ("_Surface" 0 ground,
// 1 shore, 2 water); the vertex colours say what else lies there:
//   red    rock, drawn in "_RockColor";
//   green  the grass shade on land (0.4 to 1), 1 where the ground touches water, 0.3 on the shore;
//   blue   forest, drawn in "_ForestColor";
//   alpha  the height: 0 at -4 m, 0.2 at sea level, 1 from 16 m up (0.05 a metre).
// The shore is sand up to the beach line and grass ("_GrassColor") above it; the global
// "_beachSize" (set by the location: 0.1 inland, 1 by the sea) puts the line at 0.6 m or 6 m.
// Below sea level the shore turns into the water colour and the water darkens with depth; the
// weather's global "_ColorWater" sets that colour (unset, alpha 0: the material's "_WaterColor"). Colours
// blended in over the texture follow its grain: "_Detail" is the texture's mean brightness.
// The global "_Shadows" darkens the ground under trees and houses: world (x, z) from -3000 to
// 3000 m spans the texture, white is no shadow (an unset texture samples white). It dims the
// surface's whole light, water included.
// Light and fog (sun-side colour, thinning with height) as World/Lit; the water also mirrors "_ReflectColor" at grazing angles and
// glints in the sun.
#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform sampler2D _Shadows;
uniform vec4 _Color; // = 1 1 1 1
uniform float _Surface; // = 0
uniform float _Detail; // = 0.45
uniform float _beachSize; // = 1
uniform vec4 _GrassColor; // = 0.30 0.44 0.17 1
uniform vec4 _RockColor; // = 0.50 0.49 0.47 1
uniform vec4 _ForestColor; // = 0.09 0.22 0.07 1
uniform vec4 _WaterColor; // = 0.16 0.34 0.52 1
uniform vec4 _ReflectColor; // = 0.60 0.72 0.88 1
uniform vec4 _ColorSun;
uniform vec4 _SunDir;
uniform vec4 eng_Ambient;
uniform vec3 eng_CameraPos;
uniform float _FogStart;
uniform float _FogLength;
uniform float _FogHeight; // = 100
uniform vec4 _ColorFog;
uniform vec4 _ColorFogSun; // = 0 0 0 0
uniform vec4 _ColorWater; // = 0 0 0 0
out vec4 eng_FragColor;
void main() {
  vec3 tex = texture(_MainTex, vUv).rgb * _Color.rgb;
  float detail = clamp(dot(tex, vec3(0.299, 0.587, 0.114)) / max(_Detail, 0.01), 0.6, 1.4);
  float h = vColor.a;
  // 0 at the waterline, 1 at the bottom (-4 m).
  float depth = clamp((0.2 - h) / 0.2, 0.0, 1.0);
  vec3 water = mix(vec3(1.0), vec3(0.6), depth);
  vec3 waterColor = _ColorWater.a > 0.0 ? _ColorWater.rgb : _WaterColor.rgb;
  vec3 albedo;
  if (_Surface > 1.5) {
    albedo = (_ColorWater.a > 0.0 ? waterColor * detail : tex) * water;
  } else if (_Surface > 0.5) {
    float beachLine = 0.2 + 0.3 * clamp(_beachSize, 0.0, 2.0);
    albedo = mix(tex, _GrassColor.rgb * detail, smoothstep(beachLine - 0.02, beachLine + 0.04, h));
    albedo = mix(albedo, waterColor * water, 1.0 - smoothstep(0.17, 0.2, h));
  } else {
    albedo = tex * mix(0.8, 1.1, vColor.g);
    albedo = mix(albedo, _ForestColor.rgb * detail * mix(0.85, 1.05, vColor.g), smoothstep(0.3, 0.7, vColor.b));
    albedo = mix(albedo, _RockColor.rgb * detail, smoothstep(0.3, 0.7, vColor.r));
  }
  vec3 n = normalize(vNormal);
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 shade = texture(_Shadows, (vWorld.xz + vec2(3000.0)) / 6000.0).rgb;
  vec3 rgb = albedo * (eng_Ambient.rgb + _ColorSun.rgb * diffuse) * shade;
  if (_Surface > 1.5) {
    vec3 toEye = normalize(eng_CameraPos - vWorld);
    float facing = max(dot(n, toEye), 0.0);
    float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
    rgb = mix(rgb, _ReflectColor.rgb, 0.35 * fresnel);
    float glint = pow(max(dot(reflect(-toEye, n), toSun), 0.0), 80.0);
    rgb += _ColorSun.rgb * 0.4 * glint;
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
  eng_FragColor = vec4(rgb, 1.0);
}
