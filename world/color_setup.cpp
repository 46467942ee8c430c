#include "world/color_setup.hpp"

#include "core/testing_helper.hpp"
#include "engine/core/log.hpp"

void ColorSetup::Set(int i) {
  if (i < 0 || i >= kStyles) {
    eng::log::warn("ColorSetup - no colour style {}; keeping style {}", i, style_);
    return;
  }
  style_ = i;
}

bool ColorSetup::IsEnabled() { return !TestingHelper::IsColorSetupOff(); }
