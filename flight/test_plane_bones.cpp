/*
 * Sets two program-wide switches on awake and leaves them on.
 */
#include "flight/test_plane_bones.hpp"

#include "flight/plane_body.hpp"
#include "world/l_o_d.hpp"

void TestPlaneBones::awake() {
  L_O_D::off = true;
  PlaneBody::testBones = true;
}

ENG_REFLECT(TestPlaneBones) {}
