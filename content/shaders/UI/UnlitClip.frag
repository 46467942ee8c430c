// UI/UnlitClip: UI/Unlit plus the clipping rectangle in world units (unset: no clipping).
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color; // = 1 1 1 1
uniform float _buttonAlpha; // = 1
uniform float _ClipMinX; // = -1e30
uniform float _ClipMaxX; // = 1e30
uniform float _ClipMinY; // = -1e30
uniform float _ClipMaxY; // = 1e30
out vec4 eng_FragColor;
void main() {
  if (vWorld.x < _ClipMinX || vWorld.x > _ClipMaxX || vWorld.y < _ClipMinY || vWorld.y > _ClipMaxY) discard;
  vec4 c = texture(_MainTex, vUv) * _Color * vColor;
  eng_FragColor = vec4(c.rgb, c.a * _buttonAlpha);
}
