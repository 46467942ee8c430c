#include "flight/crosshair_aim.hpp"

#include "core/trl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "screens/message.hpp"

void CrosshairAim::start() {
  r = object().getComponent<eng::Renderer>();
  transform().setLocalScale(kScale);
}

void CrosshairAim::lateUpdate() {
  eng::Renderer* renderer = r.get();
  if (!renderer) return;
  const Hull* target = PlaneSteering::aimTarget.get();
  const eng::Transform* view = PlaneCamera::t();
  // A target that is down is no longer framed, though the assist keeps it until the command
  // is let go; without a viewpoint there is nowhere to draw the frame.
  if (!target || !target->IsAlive() || !view) {
    if (renderer->enabled()) renderer->setEnabled(false);
    return;
  }
  if (!renderer->enabled()) {
    if (const PlaneBody* plane = target->getComponent<PlaneBody>())
      Message::Show(Trl::Get("tAimed") + "\n" + plane->GetPlaneNameShort(), kNoticeTime);
    renderer->setEnabled(true);
  }
  const eng::Vec3 from = view->position();
  const eng::Vec3 to = target->transform().position();
  const eng::Vec3 d = to - from;
  const float len = d.length();
  eng::Transform& ft = transform();
  // On top of the viewpoint the line has no direction: the frame keeps its last place.
  if (!(len > 1e-4f)) return;
  ft.setPosition(from);
  ft.lookAt(to);
  ft.setPosition(from + d * (kDistance / len));
}

ENG_REFLECT(CrosshairAim) { t.field("r", &CrosshairAim::r); }
