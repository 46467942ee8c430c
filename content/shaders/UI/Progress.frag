// UI/Progress: "_Color" fills the bar up to "_progress" along u, "_BackColor" shows the rest and
// "_FrameColor" draws a frame "_Frame" wide (in u; v uses it scaled by "_Aspect", the bar's width
// over its height, so the frame is as thick on every side). The fill is a little lighter along
// its top half so the bar reads as a tube. The global "_buttonAlpha" fades it with the buttons.
#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform float _progress; // = 0
uniform vec4 _Color; // = 1 0.45 0.2 0.9
uniform vec4 _BackColor; // = 0.08 0.07 0.06 0.55
uniform vec4 _FrameColor; // = 0.1 0.09 0.08 0.9
uniform float _Frame; // = 0.02
uniform float _Aspect; // = 6
uniform float _buttonAlpha; // = 1
out vec4 eng_FragColor;
void main() {
  float p = clamp(_progress, 0.0, 1.0);
  float fu = _Frame;
  float fv = _Frame * _Aspect;
  bool frame = vUv.x < fu || vUv.x > 1.0 - fu || vUv.y < fv || vUv.y > 1.0 - fv;
  float u = (vUv.x - fu) / max(1.0 - 2.0 * fu, 1e-4);
  vec4 c;
  if (frame) {
    c = _FrameColor;
  } else if (u <= p && p > 0.0) {
    float shine = vUv.y > 0.55 ? 1.18 : 1.0;
    c = vec4(min(_Color.rgb * shine, vec3(1.0)), _Color.a);
  } else {
    c = _BackColor;
  }
  c *= vColor;
  eng_FragColor = vec4(c.rgb, c.a * _buttonAlpha);
}
