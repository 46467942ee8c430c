// 4x4 float matrix, column-major: element (row, col) is m[col * 4 + row], so the 16 floats can
// go straight to OpenGL (glUniformMatrix4fv with transpose = GL_FALSE). Points are columns:
// (A * B) * p == A * (B * p), i.e. B applies first.
//
// The projection helpers take our left-handed view space (camera at the origin looking along
// +z, x right, y up) to OpenGL clip space (NDC x, y, z in [-1, 1], near -> -1, far -> +1); the
// handedness change is part of the projection, so a camera's view matrix is simply the inverse
// of its world translation * rotation (no scale, no extra flip).
#pragma once

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"

namespace eng {

struct Mat4 {
  // Identity by default.
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  [[nodiscard]] static constexpr Mat4 identity() { return Mat4{}; }
  [[nodiscard]] static constexpr Mat4 zero() {
    Mat4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
  }
  [[nodiscard]] static Mat4 translate(const Vec3& t);
  [[nodiscard]] static Mat4 rotate(const Quat& q);  // q is normalised first
  [[nodiscard]] static Mat4 scale(const Vec3& s);
  // translate(t) * rotate(r) * scale(s): scale first, then rotate, then translate.
  [[nodiscard]] static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);

  // Left-handed view (looking along +z) to OpenGL clip space; fovY in degrees, in (0, 180);
  // aspect = width / height > 0; 0 < near < far (view-space z distances).
  [[nodiscard]] static Mat4 perspective(float fovYDegrees, float aspect, float near, float far);
  // Left-handed view to OpenGL clip space: x in [left, right], y in [bottom, top] and view z in
  // [near, far] map to [-1, 1].
  [[nodiscard]] static Mat4 ortho(float left, float right, float bottom, float top, float near, float far);

  [[nodiscard]] constexpr float& at(int row, int col) { return m[col * 4 + row]; }
  [[nodiscard]] constexpr float at(int row, int col) const { return m[col * 4 + row]; }
  [[nodiscard]] constexpr Vec4 getColumn(int col) const {
    return {m[col * 4 + 0], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
  }
  constexpr void setColumn(int col, const Vec4& v) {
    m[col * 4 + 0] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
  }
  [[nodiscard]] constexpr Vec4 getRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
  constexpr void setRow(int row, const Vec4& v) {
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
  }
  // The translation column.
  [[nodiscard]] constexpr Vec3 getPosition() const { return {m[12], m[13], m[14]}; }

  // Full transform with the perspective divide (no divide when w comes out 0).
  [[nodiscard]] Vec3 multiplyPoint(const Vec3& p) const;
  // Affine transform: the upper 3x4 part (rotation/scale and translation), no divide.
  [[nodiscard]] constexpr Vec3 multiplyPoint3x4(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction transform: the upper-left 3x3 part only.
  [[nodiscard]] constexpr Vec3 multiplyVector(const Vec3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  // General 4x4 inverse. A singular matrix (zero or non-finite determinant) gives identity and
  // sets *ok = false; otherwise *ok = true (ok may be null).
  [[nodiscard]] Mat4 inverse(bool* ok = nullptr) const;
  [[nodiscard]] constexpr Mat4 transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) r.m[c * 4 + rr] = m[rr * 4 + c];
    return r;
  }
  [[nodiscard]] float determinant() const;

  friend constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
      for (int rr = 0; rr < 4; ++rr) {
        r.m[c * 4 + rr] = a.m[rr] * b.m[c * 4] + a.m[4 + rr] * b.m[c * 4 + 1] + a.m[8 + rr] * b.m[c * 4 + 2] +
                          a.m[12 + rr] * b.m[c * 4 + 3];
      }
    }
    return r;
  }
  Mat4& operator*=(const Mat4& b) { return *this = *this * b; }
  friend constexpr Vec4 operator*(const Mat4& a, const Vec4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
  }
  // Exact element comparison.
  friend constexpr bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
      if (a.m[i] != b.m[i]) return false;
    return true;
  }
};

}  // namespace eng
