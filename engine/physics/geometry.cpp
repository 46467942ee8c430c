#include "engine/physics/geometry.hpp"

namespace eng {
namespace {

// First t in [0, tMax] at which the ray o + t d (unit d) meets the side of the cylinder of
// radius r around segment pq, with the touched point between p and q. Rays that start inside
// the infinite cylinder or run parallel to it only touch the end caps, which the vertex
// spheres of a sweep cover.
bool rayCylinderSide(const Vec3& o, const Vec3& d, const Vec3& p, const Vec3& q, float r, float tMax, float& t,
                     Vec3& touched) {
  const Vec3 e = q - p;
  const float ee = dot(e, e);
  if (!(ee > 0.0f)) return false;
  const Vec3 m = o - p;
  // Components perpendicular to the axis; working with them avoids the cancellation of the
  // textbook expanded form when the ray starts far along the axis.
  const Vec3 mp = m - e * (dot(m, e) / ee);
  const Vec3 dp = d - e * (dot(d, e) / ee);
  const float a = dot(dp, dp);
  if (a < 1e-12f) return false;
  const float c = dot(mp, mp) - r * r;
  if (c <= 0.0f) return false;
  const float b = dot(mp, dp);
  if (b >= 0.0f) return false;  // moving away from the axis
  const float disc = b * b - a * c;
  if (disc < 0.0f) return false;
  const float tt = (-b - std::sqrt(disc)) / a;
  if (tt < 0.0f || tt > tMax) return false;
  const float s = dot(m + d * tt, e) / ee;
  if (s < 0.0f || s > 1.0f) return false;
  t = tt;
  touched = p + e * s;
  return true;
}

// Inside test for a point in the plane of abc; n is the winding normal cross(b - a, c - a).
bool inTriangle(const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
  return dot(cross(b - a, q - a), n) >= 0.0f && dot(cross(c - b, q - b), n) >= 0.0f &&
         dot(cross(a - c, q - c), n) >= 0.0f;
}

}  // namespace

bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float tMax, float& t) {
  const Vec3 m = o - c;
  const float cc = dot(m, m) - r * r;
  if (cc < 0.0f) return false;  // starts inside
  const float b = dot(m, d);
  if (b > 0.0f || (b == 0.0f && cc > 0.0f)) return false;  // heading away or passing by
  // r^2 minus the squared distance of the centre from the ray's line, computed from the
  // perpendicular offset so a far-away sphere keeps its precision.
  const Vec3 perp = m - d * b;
  const float disc = r * r - dot(perp, perp);
  if (disc < 0.0f) return false;
  const float tt = -b - std::sqrt(disc);
  const float hit = tt < 0.0f ? 0.0f : tt;
  if (hit > tMax) return false;
  t = hit;
  return true;
}

Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Walk the Voronoi regions of the vertices and edges; what remains is the face.
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const Vec3 bp = p - b;
  const float d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
    const float den = d1 - d3;
    return den > 0.0f ? a + ab * (d1 / den) : a;
  }
  const Vec3 cp = p - c;
  const float d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
    const float den = d2 - d6;
    return den > 0.0f ? a + ac * (d2 / den) : a;
  }
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
    const float den = (d4 - d3) + (d5 - d6);
    return den > 0.0f ? b + (c - b) * ((d4 - d3) / den) : b;
  }
  const float sum = va + vb + vc;
  if (!(sum > 0.0f)) {
    // A degenerate triangle that fell through the region tests: nearest of its edges.
    Vec3 best = a;
    float bestSq = (p - a).sqrLength();
    const Vec3 pts[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& seg : pts) {
      const Vec3 e = seg[1] - seg[0];
      const float ee = dot(e, e);
      const float s = ee > 0.0f ? clamp(dot(p - seg[0], e) / ee, 0.0f, 1.0f) : 0.0f;
      const Vec3 q = seg[0] + e * s;
      const float sq = (p - q).sqrLength();
      if (sq < bestSq) {
        bestSq = sq;
        best = q;
      }
    }
    return best;
  }
  const float inv = 1.0f / sum;
  return a + ab * (vb * inv) + ac * (vc * inv);
}

bool sweepSphereTriangle(const Vec3& o, const Vec3& d, float r, const Vec3& a, const Vec3& b, const Vec3& c, float tMax,
                         SweepContact& hit) {
  if ((closestPointOnTriangle(o, a, b, c) - o).sqrLength() <= r * r) return false;

  // The face: when the centre reaches distance r from the plane with the touched point inside
  // the triangle, nothing of the triangle can have been touched earlier.
  const Vec3 winding = cross(b - a, c - a);
  const float len = winding.length();
  if (len > 0.0f) {
    Vec3 n = winding / len;
    float s0 = dot(o - a, n);
    if (s0 < 0.0f) {
      n = -n;
      s0 = -s0;
    }
    const float dn = dot(d, n);
    if (dn >= 0.0f && s0 > r) return false;  // clear of the plane and not closing in
    if (dn < 0.0f && s0 > r) {
      const float t = (s0 - r) / -dn;
      if (t > tMax) return false;  // the plane is out of reach, so is every edge
      const Vec3 q = o + d * t - n * r;
      if (inTriangle(q, a, b, c, winding)) {
        hit = {t, q, n};
        return true;
      }
    }
  }

  // Otherwise the first touch is on an edge or a corner.
  float best = tMax;
  bool found = false;
  Vec3 touched;
  const Vec3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  for (const auto& e : edges) {
    float t = 0.0f;
    Vec3 q;
    if (rayCylinderSide(o, d, *e[0], *e[1], r, best, t, q)) {
      best = t;
      touched = q;
      found = true;
    }
  }
  for (const Vec3* v : {&a, &b, &c}) {
    float t = 0.0f;
    if (raySphere(o, d, *v, r, best, t)) {
      best = t;
      touched = *v;
      found = true;
    }
  }
  if (!found) return false;
  const Vec3 centre = o + d * best;
  Vec3 n = (centre - touched).normalized();
  if (n == Vec3::zero()) n = -d;
  hit = {best, touched, n};
  return true;
}

}  // namespace eng
