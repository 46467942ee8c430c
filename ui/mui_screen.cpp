#include "ui/mui_screen.hpp"

#include <algorithm>
#include <optional>

#include "engine/platform/screen.hpp"

namespace {
std::optional<MUI_SimulatedDevice>& simulated() {
  static std::optional<MUI_SimulatedDevice> device;
  return device;
}
}  // namespace

int MUI_Screen::width() { return simulated() ? simulated()->width : eng::Screen::width(); }

int MUI_Screen::height() { return simulated() ? simulated()->height : eng::Screen::height(); }

float MUI_Screen::dpi() { return simulated() ? simulated()->dpi : eng::Screen::dpi(); }

eng::Rect MUI_Screen::safeArea() {
  if (!simulated()) return eng::Screen::safeArea();
  const MUI_SimulatedDevice& d = *simulated();
  if (d.safeArea.width <= 0 || d.safeArea.height <= 0)
    return {0, 0, static_cast<float>(d.width), static_cast<float>(d.height)};
  return d.safeArea;
}

void MUI_Screen::Simulate(const MUI_SimulatedDevice& device) {
  // Sizes are taken as given (negative ones as 0): the toolkit's users guard against a screen
  // that reports no size, and a simulation is how that case is tried.
  MUI_SimulatedDevice d = device;
  d.width = std::max(0, d.width);
  d.height = std::max(0, d.height);
  simulated() = d;
}

void MUI_Screen::StopSimulation() { simulated().reset(); }

bool MUI_Screen::IsSimulating() { return simulated().has_value(); }
