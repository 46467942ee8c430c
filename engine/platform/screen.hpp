// Screen: what the game knows about the display it draws on (size, density, safe area,
// orientation, resolutions) and the requests it can make (full screen, resolution).
//
// Sizes are drawable pixels. Headless runs report the configured size (EngineConfig
// windowWidth x windowHeight, 1280 x 720 by default) and accept every request.
#pragma once

#include <vector>

#include "engine/math/rect.hpp"

namespace eng {

class Window;

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz; 0 when unknown
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

class Screen {
 public:
  [[nodiscard]] static int width();
  [[nodiscard]] static int height();
  // Dots per inch; 0 when the system does not say.
  [[nodiscard]] static float dpi();
  // The part of the screen not covered by notches or system bars (pixels, origin
  // bottom-left); the whole screen on desktop.
  [[nodiscard]] static Rect safeArea();
  // Landscape when wider than tall, else portrait.
  [[nodiscard]] static ScreenOrientation orientation();
  // Full-screen modes of the display, largest first (the configured size when headless).
  [[nodiscard]] static std::vector<Resolution> resolutions();
  [[nodiscard]] static Resolution currentResolution();
  [[nodiscard]] static bool fullScreen();
  static void setFullScreen(bool on);
  // Asks for a window size (and full screen); the size reported changes when the window does.
  static void setResolution(int w, int h, bool fullScreen);

  // Called by the input module when the window's size changes (drawable pixels).
  static void notifyResized(int w, int h);

  // ---- set up by the render module ----
  // Headless: a fixed size, no window.
  static void installHeadless(int w, int h);
  // A real window (not owned; must outlive the installation).
  static void installWindow(Window* window);
  static void uninstall();
};

}  // namespace eng
