// Window: the game's one window with its OpenGL 3.3 core context (vsync on).
//
// Created by the render module when the engine is not headless. Window events (resizes, quit)
// are pumped by the input module, which forwards sizes to Screen::notifyResized; the window
// itself never reads the event queue.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

struct WindowOptions {
  std::string title = "Aerodrome";
  int width = 1280;  // client size in screen units
  int height = 720;
  bool fullScreen = false;
  bool resizable = true;
  bool vsync = true;
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz; 0 when unknown
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class Window {
 public:
  // Opens the window and makes its GL context current; nullptr (with the reason logged) when
  // no window or GL 3.3 core context can be had. With the SDL video driver "offscreen" this
  // needs no display server.
  [[nodiscard]] static std::unique_ptr<Window> create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The size GL draws at, in pixels (differs from the client size on high-density screens).
  [[nodiscard]] int drawableWidth() const;
  [[nodiscard]] int drawableHeight() const;
  // Presents the drawn frame.
  void swap();
  [[nodiscard]] bool fullScreen() const;
  void setFullScreen(bool on);
  // Changes the client size (and the display mode in full screen).
  void setSize(int w, int h, bool fullScreen);
  // Dots per inch of the window's display; 0 when the system does not say.
  [[nodiscard]] float dpi() const;
  // The display modes of the window's display, largest first.
  [[nodiscard]] std::vector<DisplayMode> displayModes() const;
  [[nodiscard]] DisplayMode currentDisplayMode() const;
  // The name of the video driver in use ("x11", "wayland", "offscreen", ...).
  [[nodiscard]] std::string videoDriver() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
