/*
 * Carries the fog-off setting into weather, shader and object state: a start-up task applies it
 * once and raises ready, then update() reapplies it whenever the flag differs from lowRes.
 */
#include "core/graphic_quality.hpp"

#include "core/mui_data.hpp"
#include "engine/render/material.hpp"
#include "world/l_o_d.hpp"
#include "world/weather.hpp"

ENG_REFLECT(GraphicQuality) { t.message("Change", &GraphicQuality::Change); }

void GraphicQuality::start() {
  startTask(
      [](GraphicQuality* self) -> eng::Task {
        co_await eng::Frames{kFramesBeforeFirstChange};
        self->Change();
        self->ready = true;
      }(this),
      "GraphicQualityFirstChange");
}

void GraphicQuality::update() {
  // Until ready is set, a changed setting waits for the start-up task.
  if (ready && lowRes != MUI_data::Get(eCheck::fogOff)) Change();
}

void GraphicQuality::Change() {
  lowRes = MUI_data::Get(eCheck::fogOff);
  Weather::changeQuality = true;
  // Unset references are skipped; an object registered later keeps its own active state until the
  // next Change().
  for (const auto* registered : {&forest, &clouds, &cirrus})
    if (eng::SceneObject* o = registered->get()) o->setActive(!lowRes);
  eng::Shader::setGlobalMaximumLevel(lowRes ? kLowShadersLOD : maxShadersLOD);
  L_O_D::mul = lowRes ? 0.8f : 1.0f;
}

void GraphicQuality::resetStatics() {
  forest = nullptr;
  clouds = nullptr;
  cirrus = nullptr;
  maxShadersLOD = 300;
}
