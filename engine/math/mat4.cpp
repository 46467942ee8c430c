/*
 * Builds transform and projection matrices, applies them to points with the perspective divide,
 * and inverts them. The builders fill in only the elements that differ from their starting matrix,
 * identity except in the perspective case. Rotation has one shared helper, and the determinant and
 * the inverse share one cofactor expansion, so a change to either helper reaches both of its
 * callers.
 */
#include "engine/math/mat4.hpp"

#include <cmath>

namespace eng {
namespace {

// The 3x3 rotation of a unit quaternion written into the upper-left of m (column-major).
void writeRotation(Mat4& r, const Quat& q0) {
  // The formulas below give a pure rotation only for a unit quaternion. A quarter turn about z has
  // z = w = 0.7071, so zz = wz = 0.5 and column 0 becomes (0, 1, 0): x turns to y. Elements
  // outside the 3x3 part are left as the caller set them.
  const Quat q = q0.normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // column 0
  r.m[0] = 1.0f - 2.0f * (yy + zz);
  r.m[1] = 2.0f * (xy + wz);
  r.m[2] = 2.0f * (xz - wy);
  // column 1
  r.m[4] = 2.0f * (xy - wz);
  r.m[5] = 1.0f - 2.0f * (xx + zz);
  r.m[6] = 2.0f * (yz + wx);
  // column 2
  r.m[8] = 2.0f * (xz + wy);
  r.m[9] = 2.0f * (yz - wx);
  r.m[10] = 1.0f - 2.0f * (xx + yy);
}

}  // namespace

Mat4 Mat4::translate(const Vec3& t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::rotate(const Quat& q) {
  Mat4 r;
  writeRotation(r, q);
  return r;
}

Mat4 Mat4::scale(const Vec3& s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
  Mat4 r;
  writeRotation(r, q);
  // Scaling each rotation column equals multiplying by the scale matrix on the right, so scale
  // acts along the object's own axes before it is rotated. The translation column is not touched
  // by it.
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float near, float far) {
  // clip = (x f / aspect, y f, A z + B, z) with w = +z because the camera looks along +z;
  // A and B chosen so z = near -> ndc -1 and z = far -> ndc +1.
  const float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
  const float depth = far - near;
  // Starts from zero because the bottom-right element must be 0; the 1 of an identity would be
  // added to w.
  Mat4 r = zero();
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // With near 1 and far 3 these are 2 and -3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
  // The midpoint z = 2 gives 0.5, not 0, as depth is not linear.
  r.at(2, 2) = (far + near) / depth;
  r.at(2, 3) = -2.0f * far * near / depth;
  r.at(3, 2) = 1.0f;
  return r;
}

Mat4 Mat4::ortho(float left, float right, float bottom, float top, float near, float far) {
  // The bottom row stays that of the identity, so w remains 1 and depth is linear: near 1 and far
  // 3 give z - 2.
  Mat4 r;
  r.at(0, 0) = 2.0f / (right - left);
  r.at(1, 1) = 2.0f / (top - bottom);
  r.at(2, 2) = 2.0f / (far - near);  // + because view z grows away from the camera
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  r.at(2, 3) = -(far + near) / (far - near);
  return r;
}

Vec3 Mat4::multiplyPoint(const Vec3& p) const {
  const Vec3 a = multiplyPoint3x4(p);
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Only an exact zero skips the divide. With a perspective() matrix w is the view z, so a point
  // behind the camera is divided by a negative number and comes out mirrored; the result alone
  // does not show which side it was on.
  if (w == 0.0f) return a;
  return a / w;
}

namespace {
// Cofactor expansion (the layout-independent MESA formulation: works on m as stored, since the
// inverse of the transpose is the transpose of the inverse). inv receives the adjugate.
float adjugate(const float* m, float* inv) {
  // Each entry is a signed 3x3 minor, already stored at its transposed place. The arrays must not
  // overlap, since later entries still read elements of m whose positions earlier ones have
  // written in inv.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // The determinant, from the first four stored elements times their cofactors; it needs the
  // entries before they are scaled.
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}
}  // namespace

float Mat4::determinant() const {
  float inv[16];
  return adjugate(m, inv);
}

Mat4 Mat4::inverse(bool* ok) const {
  Mat4 r;
  const float det = adjugate(m, r.m);
  const float invDet = 1.0f / det;
  // The reciprocal is tested too: a uniform scale of 1e-13 has a determinant near 1e-39, which is
  // not zero, but its reciprocal overflows to infinity and would spoil every element.
  if (det == 0.0f || !std::isfinite(det) || !std::isfinite(invDet)) {
    if (ok) *ok = false;
    return identity();
  }
  for (float& v : r.m) v *= invDet;
  if (ok) *ok = true;
  return r;
}

}  // namespace eng
