// World/Sky: the horizon is the fog colour "_ColorFog" (toward the sun "_ColorFogSun") and the sky
// turns to "_ColorSky" toward the zenith; around the sun ("_SunDir" is the way its light travels)
// it brightens toward "_ColorSkySun". Below the horizon it stays the fog colour, which is what the
// far ground fades into.
#version 330 core
precision highp float;
in vec3 vWorld;
uniform vec3 eng_CameraPos;
uniform vec4 _SunDir;
uniform vec4 _ColorSky;
uniform vec4 _ColorSkySun;
uniform vec4 _ColorFog;
uniform vec4 _ColorFogSun; // = 0 0 0 0
out vec4 eng_FragColor;
void main() {
  vec3 d = normalize(vWorld - eng_CameraPos + vec3(0.0, 1e-6, 0.0));
  vec3 toSun = -normalize(_SunDir.xyz + vec3(0.0, 0.0, 1e-12));
  float s = max(dot(d, toSun), 0.0);
  vec3 fogSun = _ColorFogSun.a > 0.0 ? _ColorFogSun.rgb : _ColorFog.rgb;
  vec3 horizon = mix(_ColorFog.rgb, fogSun, pow(s, 3.0));
  float up = clamp(d.y, 0.0, 1.0);
  vec3 rgb = mix(horizon, _ColorSky.rgb, smoothstep(0.0, 0.4, up));
  rgb = mix(rgb, _ColorSkySun.rgb, 0.75 * pow(s, 5.0));
  rgb += _ColorSkySun.rgb * 0.35 * pow(s, 60.0);
  eng_FragColor = vec4(rgb, 1.0);
}
