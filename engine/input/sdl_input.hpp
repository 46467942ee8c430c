// SdlInputSource: the desktop and device input source, and the owner of SDL's event pump.
//
// Every SDL event passes through here once per frame. Input events are translated into the
// engine's terms (bottom-left pixels, our key codes, g); the others are passed on where they
// belong: a window size change to the screen, a quit request to the engine, focus changes and
// moving to the background or foreground to the world. Game controllers are opened when they
// are attached and closed when they go; their events are queued for the action layer.
// SDL is told not to fake mouse events from touches or touches from the mouse.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/input/input_source.hpp"

namespace eng {

struct ScreenSize {
  int width = 0;  // pixels
  int height = 0;
};

class SdlInputSource final : public InputSource {
 public:
  // Starts SDL's event, controller and sensor systems (the window is somebody else's).
  // `screenSize` tells the screen's size in pixels for the flip to a bottom-left origin; by
  // default the engine's screen is asked.
  explicit SdlInputSource(std::function<ScreenSize()> screenSize = {});
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void poll(std::vector<InputEvent>& out) override;
  [[nodiscard]] bool mousePresent() const override;
  [[nodiscard]] bool accelerometerAvailable() const override;
  [[nodiscard]] bool screenKeyboardSupported() const override;
  void showScreenKeyboard(bool shown) override;
  void applyCursor(bool visible, bool confined) override;

  // SDL's accelerometer reading (m/s², gravity read as pointing away from the earth) in g as we
  // report it: a device lying flat face up reads (0, 0, -1).
  [[nodiscard]] static Vec3 accelerationFromSensor(float x, float y, float z);
  // Number of game controllers open now.
  [[nodiscard]] int openControllerCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
