// TestingHelper: switches for testers and developers, one object kept across scene loads.
//
// Nothing in the game needs the helper: every reader goes through class operations that check
// `instance` first, so a scene without it behaves as a player's build does.
//
// Besides the tester switches it holds the developer tools: destroying enemy targets, hiding the
// interface for clean pictures, screenshots (one, or with and without the interface at every
// test resolution of the screen scaler) and the plane-only hangar view. A run started with
// --dev-tools is a development run: it counts as a tester's, makes the helper and gives the
// tools keys (F5 all enemies, F6 the enemy objectives, F7 the interface, F8 a screenshot, F9 the
// resolution sweep) and script lines:
//   <frame> dev kill_enemies | kill_objectives | hide_ui 0|1 | screenshot [suffix]
//   <frame> dev screenshots_all_res | next_resolution | console <text to the end of the line>
// The frame is a number or "+N" as for every script line (engine/input/scripted_input.hpp);
// these lines run in their place among the script's others, waits included, in the task phase
// of their frame.
// Pictures go to "Screenshots/" in the data folder, named
// "Screenshot_<number, four digits>_<screen or test resolution name><suffix>.png".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

// One "dev" line of a script.
struct DevCommand {
  enum class Kind { KillEnemies, KillObjectives, HideUI, Screenshot, ScreenshotsAllRes, NextResolution, Console };
  std::int64_t frame = 0;  // the frame, or with `relative` the frames after the line before
  bool relative = false;   // written "+N"
  Kind kind = Kind::KillEnemies;
  bool on = false;   // hide_ui: hide (1) or show (0)
  std::string text;  // screenshot: the suffix; console: the message
  int line = 0;      // in the script, from 1
};

// A script split into its "dev" lines and the rest.
struct DevScript {
  std::string rest;                   // the script with every "dev" line blanked, so line numbers stay
  std::vector<DevCommand> commands;   // in script order
  std::vector<std::string> problems;  // "name:line: what"; nothing is to run when there are any
};

class TestingHelper : public eng::Component {
  ENG_COMPONENT(TestingHelper, eng::Component)
 public:
  // The first helper created; later copies remove themselves.
  static inline eng::Ref<TestingHelper> instance;
  // A development run (--dev-tools): a tester's run, with the tools' keys.
  static inline bool developmentRun = false;
  // The plane-only view's grey background.
  static inline const eng::Color onlyPlaneCameraBackground{149.0f / 256, 149.0f / 256, 149.0f / 256, 1};

  // ---- tester switches (set by the settings window's tester panel) ----
  bool showFPS = false;
  bool dontUseColorSetup = false;  // the full-screen colour style pass is off
  bool immortal = false;
  bool forceNightMission = false;
  int forceMission = -1;  // -1: none
  // Cloud accounts that get the testers' tools; the build setting's ids unless content says else.
  std::vector<int> testerAccountIds = BuildTesterAccountIds();

  // ---- tools ----
  int screenNum = 0;  // the number in the next screenshot's name
  bool uiHidden = false;
  bool crosshairHidden = false;
  bool crosshairAimHidden = false;
  bool objectsIconsHidden = false;
  std::vector<eng::Ref<eng::SceneObject>> hiddenUI;  // hidden by HideUI, to be shown again
  eng::Ref<eng::SceneObject> crosshairObject, crosshairAimObject;
  bool editCameraOffset = false;
  eng::Vec3 currentCameraOffset{}, currentCameraRotation{};
  bool showOnlyPlane = false;  // screenshots are named after the hangar plane
  eng::Color defCameraColor{};
  std::vector<eng::Ref<eng::Renderer>> onlyPlaneHiddenRenderers;

  // True in a development run (or the development editor), or once a cloud account of
  // `testerAccountIds` has been seen logged in: a tester who logs out keeps the tools.
  [[nodiscard]] static bool IsTesterAccountLoggedIn();
  // The helper exists and switches the colour style pass off.
  [[nodiscard]] static bool IsColorSetupOff() { return instance && instance->dontUseColorSetup; }
  // The helper exists and hides the interface.
  [[nodiscard]] static bool IsUIHidden() { return instance && instance->uiHidden; }
  // The sweep's clean pictures hide the targets' radar icons too.
  [[nodiscard]] static bool AreObjectsIconsHidden() { return instance && instance->objectsIconsHidden; }
  // The tester ids the build was made with (the AERODROME_TESTER_ACCOUNT_IDS setting).
  [[nodiscard]] static std::vector<int> BuildTesterAccountIds();

  // Hits every live enemy target that is an objective (`objectives`) or is not (`nonObjectives`)
  // so hard that it is destroyed, from the registry's last slot to its first; without `all` only
  // the first such target.
  static void KillEnemies(bool objectives, bool nonObjectives, bool all);

  // Each does nothing when the state is already the asked-for one.
  void HideUI(bool hide);
  void HideCrosshair(bool hide);
  void HideCrosshairAim(bool hide);

  // The next screenshot's file name (no folder).
  [[nodiscard]] std::string ScreenshotFileName(std::string_view suffix) const;
  // Where screenshots go: "Screenshots/" in the data folder.
  [[nodiscard]] static std::filesystem::path ScreenshotFolder();
  // Asks for a picture of the next drawn frame; false (logged) when none can be taken.
  bool TakeScreenshot(std::string_view suffix);
  // Starts the sweep over every test resolution (with and without the interface); a sweep
  // already running is left to finish and false returned.
  bool TakeScreenshotAllRes();
  [[nodiscard]] bool SweepRunning() const { return sweepRunning_; }
  void PrepareScreenShotNum(bool allRes, std::string_view suffix);
  // The next test resolution (wrapping), set as a window; a flight takes its interface layout.
  void NextResolution();
  void SwitchShowOnlyPlane(bool only, bool shadow);
  void SetEditCameraOffset(bool on);
  [[nodiscard]] static bool IsEditCameraOffset() { return false; }
  [[nodiscard]] static eng::Vec3 GetCameraOffset() { return {}; }
  [[nodiscard]] static eng::Vec3 GetCameraRotation() { return {}; }
  void ResetAll();

  // ---- development runs ----
  // Splits `text` (a script named `name` in reports) into its "dev" lines and the rest. Without
  // `allowed` every "dev" line is a problem: the tools are for development runs only.
  [[nodiscard]] static DevScript SplitDevScript(std::string_view text, std::string_view name, bool allowed);
  // Runs one command; false (logged) when it cannot run.
  static bool RunDevCommand(const DevCommand& command);

  void awake() override;
  void update() override;
  void onDestroy() override;

  static void resetStatics();

 private:
  eng::Task sweep();
  void applyResolution(int index);
  static inline bool testerSeen_ = false;
  bool sweepRunning_ = false;
};
