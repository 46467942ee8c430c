/*
 * Answers questions about the display from one process-wide state, which either points at a window
 * or holds a configured size. With a window installed, the getters ask it afresh on every call;
 * without one they use the stored values. Both install functions reset the state first, so nothing
 * carries over from an earlier installation. The window is only borrowed, so uninstall has to run
 * before it is destroyed.
 */
#include "engine/platform/screen.hpp"

#include <algorithm>

#include "engine/platform/window.hpp"

namespace eng {
namespace {
struct ScreenState {
  Window* window = nullptr;
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
};
ScreenState& state() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() {
  auto& s = state();
  // At least 1 even if the window reports a zero drawable, so callers can divide by the size.
  return s.window ? std::max(1, s.window->drawableWidth()) : s.width;
}

int Screen::height() {
  auto& s = state();
  return s.window ? std::max(1, s.window->drawableHeight()) : s.height;
}

float Screen::dpi() {
  auto& s = state();
  return s.window ? s.window->dpi() : 0.0f;
}

Rect Screen::safeArea() { return {0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())}; }

ScreenOrientation Screen::orientation() {
  // Equal sides count as landscape: 800 x 800 gives LandscapeLeft.
  return width() >= height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

std::vector<Resolution> Screen::resolutions() {
  auto& s = state();
  std::vector<Resolution> out;
  if (s.window)
    for (const DisplayMode& m : s.window->displayModes()) out.push_back({m.width, m.height, m.refreshRate});
  // Keeps the list from being empty, both without a window and when its display lists no modes.
  if (out.empty()) out.push_back(currentResolution());
  return out;
}

Resolution Screen::currentResolution() {
  auto& s = state();
  if (s.window && s.window->fullScreen()) {
    const DisplayMode m = s.window->currentDisplayMode();
    return {m.width, m.height, m.refreshRate};
  }
  // In windowed mode the size is the drawable's, while the refresh rate is that of the display.
  return {width(), height(), s.window ? s.window->currentDisplayMode().refreshRate : 0};
}

bool Screen::fullScreen() {
  auto& s = state();
  return s.window ? s.window->fullScreen() : s.fullScreen;
}

void Screen::setFullScreen(bool on) {
  auto& s = state();
  // Remembered for when no window is installed; with one, fullScreen() asks the window, so a
  // refused request is not reported as granted.
  s.fullScreen = on;
  if (s.window) s.window->setFullScreen(on);
}

void Screen::setResolution(int w, int h, bool full) {
  auto& s = state();
  s.fullScreen = full;
  if (s.window) {
    s.window->setSize(w, h, full);
  } else {
    s.width = std::max(1, w);
    s.height = std::max(1, h);
  }
}

void Screen::notifyResized(int w, int h) {
  // With a window the drawable size is read from it directly; the notice matters only for
  // the headless screen (and keeps the last known size if the window goes away).
  auto& s = state();
  s.width = std::max(1, w);
  s.height = std::max(1, h);
}

void Screen::installHeadless(int w, int h) {
  auto& s = state();
  s = ScreenState{};
  s.width = std::max(1, w);
  s.height = std::max(1, h);
}

void Screen::installWindow(Window* window) {
  auto& s = state();
  s = ScreenState{};
  s.window = window;
  if (window) {
    s.width = window->drawableWidth();
    s.height = window->drawableHeight();
  }
}

// Only the pointer is cleared, so later size queries answer with the last stored size.
void Screen::uninstall() { state().window = nullptr; }

}  // namespace eng
