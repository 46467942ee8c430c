// DevConsole: an on-screen log for developers.
//
// One console at most, kept across scene loads. Messages handed to `Log` are wrapped to the
// screen width and appended to the console's text; when the text grows taller than the screen,
// whole lines go from the top, oldest first. A non-empty `filterLogPrefixes` lets through only
// messages that begin with one of the prefixes (case ignored). Messages logged while no console
// exists wait in `startText` and appear, whole and unfiltered, when the first console starts;
// messages logged while the console's object is hidden are lost.
//
// Sizes are screen pixels: the text's parent scale turns the text's own units into pixels (the
// "DEV/DevConsole" template draws it under a camera of its own with one unit per pixel, kept so
// by DevConsoleView).
//
// Nothing in the game logs to the console. The game executable creates one with --dev-console
// and hands it every engine log line; that console does not echo back into the engine log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

class DevConsole : public eng::Component {
  ENG_COMPONENT(DevConsole, eng::Component)
 public:
  // ---- settings ----
  eng::Ref<eng::TextMesh> textUI;  // shows the log
  bool outputToGUI = true;         // show messages in textUI
  bool outputToDebugLog = true;    // also write each message to the engine log
  std::vector<std::string> filterLogPrefixes;
  // ---- run time ----
  bool textScaleUpdated = false;  // the font size was set from the screen's density

  static inline eng::Ref<DevConsole> instance;
  // Messages logged while no console exists, each ending with a line feed.
  static inline std::string startText;
  // The letters' height in millimetres.
  static constexpr float fontSizeMM = 2.5f;
  // `startText` keeps only its newest part, so a run that never makes a console does not grow
  // without end.
  static constexpr std::size_t kStartTextLimit = 64 * 1024;

  static void Log(std::string_view log);
  // Empties `startText` and, when a console's object is shown, the console's text.
  static void Clear();
  [[nodiscard]] static bool IsLogging() { return static_cast<bool>(instance); }

  // The font size for a screen of `dpi` dots per inch: fontSizeMM of letter height, rounded to the
  // nearest whole pixel (a half to the even one); none when the screen does not tell its density.
  [[nodiscard]] static std::optional<int> FontSizeForDpi(float dpi);
  // `message` broken into lines that fit the screen width: each break is at the last space that
  // lets the line fit, the next line starting with that space. A word wider than the screen stays
  // whole. Without textUI the message comes back unchanged.
  [[nodiscard]] std::string Wrap(std::string_view message) const;
  // Drops whole lines from the top of textUI's text until it fits the screen height.
  void ClipText();

  void awake() override;
  void start() override;
  void onDestroy() override;

  static void resetStatics();

 private:
  // Filters, echoes and shows one message.
  void PassOn(std::string_view message);
  [[nodiscard]] bool PassesFilter(std::string_view message) const;
  [[nodiscard]] eng::Vec2 ParentScale() const;
  [[nodiscard]] std::string WrapOnce(std::string& rest) const;
};

// Keeps the console's camera at one world unit per screen pixel and its text at the top-left
// corner, whatever size the screen takes.
class DevConsoleView : public eng::Component {
  ENG_COMPONENT(DevConsoleView, eng::Component)
 public:
  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::SceneObject> corner;  // the text's parent, placed at the top-left corner
  float margin = 4;                   // pixels from the screen's edges
  float distance = 10;                // of the text in front of the camera

  void Fit();
  void start() override { Fit(); }
  void lateUpdate() override { Fit(); }
};
