// Camera geometry: rays through screen pixels (origin bottom-left), the screen projection of
// world points and its agreement with the matrices the GPU uses.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/test_engine.hpp"
#include "engine/platform/screen.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

class CameraGeometry : public ::testing::Test {
 protected:
  TestEngine e;
  const float w = 1280, h = 720;
  const float aspect = 1280.0f / 720.0f;
  const float tanHalf = std::tan(30.0f * kDeg2Rad);  // 60 degree vertical field of view
};

TEST_F(CameraGeometry, HeadlessScreenHasTheConfiguredSize) {
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Camera* cam = makeCamera("cam");
  EXPECT_FLOAT_EQ(cam->aspect(), aspect);
  EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 1280, 720}));
}

struct RayCase {
  const char* where;
  float px, py;  // screen pixel
  float nx, ny;  // expected position in normalised device units (-1..1)
};

class PerspectiveRays : public CameraGeometry, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PerspectiveRays, StartOnTheNearPlaneAndPassThroughThePixel) {
  const RayCase& c = GetParam();
  Camera* cam = makeCamera("cam");
  const Ray ray = cam->screenPointToRay({c.px, c.py, 0});
  const Vec3 dir = Vec3{c.nx * tanHalf * aspect, c.ny * tanHalf, 1.0f}.normalized();
  EXPECT_TRUE(near(ray.direction, dir)) << c.where;
  // On the near plane (z = 0.3), not at the camera.
  EXPECT_NEAR(ray.origin.z, 0.3f, 1e-5f) << c.where;
  EXPECT_TRUE(near(ray.origin, Vec3{dir.x / dir.z * 0.3f, dir.y / dir.z * 0.3f, 0.3f})) << c.where;
}

INSTANTIATE_TEST_SUITE_P(CentreAndCorners, PerspectiveRays,
                         ::testing::Values(RayCase{"centre", 640, 360, 0, 0}, RayCase{"bottom-left", 0, 0, -1, -1},
                                           RayCase{"top-left", 0, 720, -1, 1}, RayCase{"top-right", 1280, 720, 1, 1},
                                           RayCase{"bottom-right", 1280, 0, 1, -1}));

class OrthographicRays : public CameraGeometry, public ::testing::WithParamInterface<RayCase> {};

TEST_P(OrthographicRays, RunParallelFromTheNearPlane) {
  const RayCase& c = GetParam();
  Camera* cam = makeCamera("ui", {1, 2, -10});
  cam->orthographic = true;
  cam->orthographicSize = 5;
  const Ray ray = cam->screenPointToRay({c.px, c.py, 0});
  EXPECT_TRUE(near(ray.direction, Vec3::forward())) << c.where;
  EXPECT_TRUE(near(ray.origin, Vec3{1 + c.nx * 5 * aspect, 2 + c.ny * 5, -10 + 0.3f})) << c.where;
}

INSTANTIATE_TEST_SUITE_P(CentreAndCorners, OrthographicRays,
                         ::testing::Values(RayCase{"centre", 640, 360, 0, 0}, RayCase{"bottom-left", 0, 0, -1, -1},
                                           RayCase{"top-right", 1280, 720, 1, 1}));

TEST_F(CameraGeometry, RaysFollowTheCameraTurn) {
  // Yawed 90 degrees the camera looks along +x; its screen right is then -z.
  Camera* cam = makeCamera("cam", {0, 0, 0}, {0, 90, 0});
  EXPECT_TRUE(near(cam->screenPointToRay({640, 360, 0}).direction, Vec3::right()));
  const Ray right = cam->screenPointToRay({1280, 360, 0});
  EXPECT_LT(right.direction.z, -0.5f);
  // Pitched down (positive x angle), the upper screen edge still looks above the centre ray.
  Camera* down = makeCamera("down", {}, {30, 0, 0});
  const Vec3 centre = down->screenPointToRay({640, 360, 0}).direction;
  EXPECT_NEAR(centre.y, -0.5f, 1e-5f);
  EXPECT_GT(down->screenPointToRay({640, 720, 0}).direction.y, centre.y);
}

TEST_F(CameraGeometry, ViewportRectangleOffsetsPixelsAndAspect) {
  // The right half of the screen: pixel 960 is this camera's centre column.
  Camera* cam = makeCamera("cam");
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 720.0f);
  EXPECT_TRUE(near(cam->screenPointToRay({960, 360, 0}).direction, Vec3::forward()));
}

TEST_F(CameraGeometry, ScreenPointsRoundTripAndMatchTheGpuMatrices) {
  for (bool ortho : {false, true}) {
    Camera* cam = makeCamera(ortho ? "o" : "p", {3, -2, 1}, {20, 35, 10});
    cam->orthographic = ortho;
    const Vec3 world{4.5f, -1.0f, 9.0f};
    const Vec3 screen = cam->worldToScreenPoint(world);
    // z is the depth along the camera's forward axis.
    EXPECT_NEAR(screen.z, Vec3::dot(world - cam->transform().position(), cam->transform().forward()), 1e-4f);
    EXPECT_TRUE(near(cam->screenToWorldPoint(screen), world, 1e-3f)) << (ortho ? "ortho" : "perspective");
    // What the GPU does with projection * view must land on the same pixel.
    const Vec3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).multiplyPoint(world);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * w, screen.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * h, screen.y, 1e-2f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
    // And the ray through that pixel passes through the point.
    const Ray ray = cam->screenPointToRay(screen);
    const Vec3 toPoint = world - ray.origin;
    EXPECT_TRUE(near(toPoint.normalized(), ray.direction, 1e-3f));
  }
}

TEST_F(CameraGeometry, MainIsTheFirstEnabledTaggedCamera) {
  Camera* a = makeCamera("a");
  EXPECT_EQ(Camera::main(), nullptr);  // not tagged
  Camera* b = makeCamera("b");
  Camera* c = makeCamera("c");
  b->object().setTag("MainCamera");
  c->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), b);
  b->setEnabled(false);
  EXPECT_EQ(Camera::main(), c);
  c->object().setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  a->depth = 5;
  b->setEnabled(true);
  b->depth = -1;
  const auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], b);  // lower depth first
  EXPECT_EQ(all[1], a);
}

}  // namespace
