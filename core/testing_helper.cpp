/*
 * Offers the testers' tools through two entrances, the keys polled in update and the script
 * commands given to RunDevCommand, which end in the same methods. SplitDevScript only parses;
 * nothing runs until its commands are handed over. The hide methods keep flags and object
 * references so that a later call can undo them, and the screenshot sweep drives those methods
 * over many frames as a task while game time stands still. The tester verdict is static, so it
 * outlasts a helper that is destroyed.
 */
#include "core/testing_helper.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/dev_console.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_presentation.hpp"
#include "flight/plane_steering.hpp"
#include "online/cloud_save_user_session.hpp"
#include "screens/player_planes.hpp"
#include "ui/mui_scaling.hpp"
#include "world/color_setup.hpp"

#ifndef AERODROME_TESTER_ACCOUNT_IDS
// The build may define the ids itself; this fallback keeps the macro a string literal, so parseIds
// gets text either way.
#define AERODROME_TESTER_ACCOUNT_IDS ""
#endif

ENG_REFLECT(TestingHelper) {
  t.field("showFPS", &TestingHelper::showFPS);
  t.field("dontUseColorSetup", &TestingHelper::dontUseColorSetup);
  t.field("immortal", &TestingHelper::immortal);
  t.field("forceNightMission", &TestingHelper::forceNightMission);
  t.field("forceMission", &TestingHelper::forceMission);
  t.field("testerAccountIds", &TestingHelper::testerAccountIds);
  t.field("showOnlyPlane", &TestingHelper::showOnlyPlane);
}

namespace {

// A hit no target survives.
constexpr float kKillDamage = 100000;
// Longest screenshot suffix a script may give.
constexpr std::size_t kMaxSuffix = 100;

// Reads ids separated by commas or semicolons and drops each entry that is not a whole positive
// int. "12, 7x;;-3;40" gives {12, 40}: 7x has text after the number, the empty entry has no digits
// and -3 is not above zero.
std::vector<int> parseIds(std::string_view text) {
  std::vector<int> ids;
  while (!text.empty()) {
    const std::size_t comma = text.find_first_of(",;");
    // Without a further separator `comma` is npos: substr takes all that is left and the next line
    // empties `text`, which ends the loop.
    std::string_view word = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    int id = 0;
    // A number too large for int comes back as an error code, so it is dropped rather than
    // wrapped.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
    if (ec == std::errc{} && end == word.data() + word.size() && id > 0) ids.push_back(id);
  }
  return ids;
}

// The result is a view into the caller's text and must not outlive it. Stripping '\r' lets lines
// that end in "\r\n" parse like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cuts the first word off `s` and leaves `s` at the next one; an empty result means no word is
// left. " 10 dev hide_ui 1" returns "10" and leaves "dev hide_ui 1".
std::string_view nextWord(std::string_view& s) {
  s = trim(s);
  // The last word has no blank after it, so the search gives npos; min turns that into the length.
  const std::size_t end = std::min(s.find_first_of(" \t"), s.size());
  const std::string_view w = s.substr(0, end);
  s = trim(s.substr(end));
  return w;
}

// The suffix becomes part of a file name. Path separators are not among the accepted characters
// and ".." is refused, so it cannot lead to another folder. An empty suffix passes.
bool plainSuffix(std::string_view s) {
  return s.size() <= kMaxSuffix && s.find("..") == std::string_view::npos &&
         std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
         });
}

// Searches again from the start after each erase of the seven characters, so "Hull(Clone)(Clone)"
// becomes "Hull".
std::string removeClone(std::string name) {
  for (std::size_t at = name.find("(Clone)"); at != std::string::npos; at = name.find("(Clone)")) name.erase(at, 7);
  return name;
}

// Climbs from `o` through its parents; an object counts as part of its own subtree.
bool inSubtree(const eng::SceneObject& o, const eng::SceneObject& root) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &root) return true;
  return false;
}

}  // namespace

std::vector<int> TestingHelper::BuildTesterAccountIds() { return parseIds(AERODROME_TESTER_ACCOUNT_IDS); }

bool TestingHelper::IsTesterAccountLoggedIn() {
  // These checks need no helper, so they come before the instance test. A match found once is
  // remembered here and the account list is not searched again.
  if (developmentRun || Platform::editor() || testerSeen_) return true;
  if (!instance || !CloudSave_UserSession::IsLoggedIn()) return false;
  const std::uint32_t account = CloudSave_UserSession::logged_account_id;
  // Ids below 1 are no accounts; a stored id never matches them.
  testerSeen_ =
      account != 0 && std::any_of(instance->testerAccountIds.begin(), instance->testerAccountIds.end(),
                                  [account](int id) { return id > 0 && static_cast<std::uint32_t>(id) == account; });
  if (testerSeen_) eng::log::info("TestingHelper - tester account {} logged in", account);
  return testerSeen_;
}

// The count is capped at kMaxHulls to keep the index inside the registry; with no targets the loop
// starts at -1 and does nothing.
void TestingHelper::KillEnemies(bool objectives, bool nonObjectives, bool all) {
  // From the last slot down: a destroyed target's slot takes the last entry, which was seen already.
  for (int i = std::min(HullManager::num, HullManager::kMaxHulls) - 1; i >= 0; --i) {
    Hull* h = HullManager::data[static_cast<std::size_t>(i)].get();
    if (!h || !h->IsAlive() || h->party != eParty::enemy) continue;
    // A target belongs to exactly one of the two groups, so its own kind decides which switch
    // applies.
    if (!(h->isObjective ? objectives : nonObjectives)) continue;
    h->HitNoArmor(kKillDamage);
    if (!all) return;
  }
}

// Hiding switches off only those direct children of the interface camera that were active and
// records them. Showing therefore leaves alone whatever was already off before.
void TestingHelper::HideUI(bool hide) {
  if (hide == uiHidden) return;
  uiHidden = hide;
  if (!hide) {
    for (const eng::Ref<eng::SceneObject>& o : hiddenUI)
      if (o) o->setActive(true);
    hiddenUI.clear();
    return;
  }
  hiddenUI.clear();
  eng::SceneObject* camera = eng::SceneObject::find("MUI_Camera");
  if (!camera) return;
  // The colour style quad stays on, so pictures keep the style pass. Without a ColorSetup this is
  // null and matches no child.
  const eng::SceneObject* styleQuad = ColorSetup::instance ? ColorSetup::instance->quad.get() : nullptr;
  // Copied first: deactivating a child must not disturb the walk.
  const std::vector<eng::Transform*> children = camera->transform().children();
  for (eng::Transform* c : children) {
    eng::SceneObject& o = c->object();
    if (!o.ownActive() || &o == styleQuad) continue;
    o.setActive(false);
    hiddenUI.emplace_back(&o);
  }
}

void TestingHelper::HideCrosshair(bool hide) {
  if (hide == crosshairHidden) return;
  crosshairHidden = hide;
  // The object is kept after the first successful lookup, so showing reaches the same object that
  // hiding switched off.
  if (!crosshairObject) crosshairObject = eng::SceneObject::find("Crosshair");
  if (crosshairObject) crosshairObject->setActive(!hide);
}

// Has its own flag and object, so either crosshair part can be hidden without the other.
void TestingHelper::HideCrosshairAim(bool hide) {
  if (hide == crosshairAimHidden) return;
  crosshairAimHidden = hide;
  if (!crosshairAimObject) crosshairAimObject = eng::SceneObject::find("CrosshairAim");
  if (crosshairAimObject) crosshairAimObject->setActive(!hide);
}

// With screenNum 7, a 1280x720 screen, an index outside the resolution list and the suffix "_UI"
// the name is "Screenshot_0007_1280x720_UI.png". An index inside the list puts that entry's
// screenshotName in place of the size.
std::string TestingHelper::ScreenshotFileName(std::string_view suffix) const {
  const int index = MUI_setup_Scaler::currTestResolutionsIndex;
  const auto& list = MUI_setup_Scaler::testResolutions;
  std::string name = fmt::format("{}x{}", eng::Screen::width(), eng::Screen::height());
  if (index >= 0 && static_cast<std::size_t>(index) < list.size())
    name = list[static_cast<std::size_t>(index)].screenshotName;
  // This name carries neither number nor suffix, so a second picture of the same plane gets the
  // same file name.
  if (showOnlyPlane && PlayerPlanes::planeBody) return removeClone(PlayerPlanes::planeBody->object().name()) + ".png";
  return fmt::format("Screenshot_{:04d}_{}{}.png", screenNum, name, suffix);
}

std::filesystem::path TestingHelper::ScreenshotFolder() { return eng::files::persistentDataPath() / "Screenshots"; }

// Only requests the picture. A caller that goes on to change the screen must first wait until
// screenshotPending is false, as sweep does.
bool TestingHelper::TakeScreenshot(std::string_view suffix) {
  const std::filesystem::path file = ScreenshotFolder() / ScreenshotFileName(suffix);
  if (!eng::RenderPipeline::instance() || eng::Graphics::backend().isNull()) {
    eng::log::info("TestingHelper: screenshot \"{}\" skipped: this run draws nothing", file.filename().string());
    return false;
  }
  std::error_code ec;
  // A folder that exists already is not an error, so `ec` is set only when the folder cannot be
  // had.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    eng::log::warn("TestingHelper: the folder {} cannot be made: {}", file.parent_path().string(), ec.message());
    return false;
  }
  eng::Graphics::captureScreenshot(file.string());
  eng::log::info("TestingHelper: screenshot {}", file.string());
  return true;
}

// Callers advance the number once before a picture or a whole sweep. The pictures of one sweep
// share it and differ by resolution name and suffix.
void TestingHelper::PrepareScreenShotNum(bool /*allRes*/, std::string_view /*suffix*/) { ++screenNum; }

void TestingHelper::applyResolution(int index) {
  const auto& list = MUI_setup_Scaler::testResolutions;
  // Must precede the clamp, whose upper bound would be -1 for an empty list, below its lower
  // bound. With five entries an index of 9 becomes 4 and -1 becomes 0.
  if (list.empty()) return;
  const std::size_t i = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1));
  MUI_setup_Scaler::currTestResolutionsIndex = static_cast<int>(i);
  eng::Screen::setResolution(list[i].width, list[i].height, false);
  if (PlaneSteering* steering = PlaneSteering::instance.get())
    steering->SetUIMode(list[i].PC ? PlaneSteering::eUI::PC : PlaneSteering::eUI::mobile);
}

void TestingHelper::NextResolution() {
  const int count = static_cast<int>(MUI_setup_Scaler::testResolutions.size());
  if (count == 0) return;
  const int current = MUI_setup_Scaler::currTestResolutionsIndex;
  // With four entries index 3 wraps to 0; a negative index also starts at 0.
  applyResolution(current < 0 || current + 1 >= count ? 0 : current + 1);
}

bool TestingHelper::TakeScreenshotAllRes() {
  if (sweepRunning_) {
    eng::log::warn("TestingHelper: a screenshot sweep is running already");
    return false;
  }
  // Set before the task starts, so a second request is refused from this moment on; sweep clears
  // it at its end.
  sweepRunning_ = true;
  startTask(sweep(), "screenshots at all resolutions");
  return true;
}

eng::Task TestingHelper::sweep() {
  // Read before anything changes, so that the end of the sweep can put back the state it found.
  const bool wasUIHidden = uiHidden, wasCrosshairHidden = crosshairHidden, wasCrosshairAimHidden = crosshairAimHidden,
             wereIconsHidden = objectsIconsHidden;
  if (PlaneSteering* steering = PlaneSteering::instance.get(); steering && steering->testModePauseButton)
    steering->testModePauseButton->setActive(false);
  const float timeScale = eng::Time::timeScale();
  // A game that is already paused stays untouched here and at the end. The waits below count
  // frames, not seconds, so they still finish at time scale 0.
  if (timeScale != 0) PauseManager::SetTimeScale(0);
  const auto& list = MUI_setup_Scaler::testResolutions;
  MUI_setup_Scaler::currTestResolutionsIndex = 0;
  // Despite its name, true hides and false shows. The icons have no object here; their flag is
  // read through AreObjectsIconsHidden.
  const auto showAll = [this](bool hide) {
    HideUI(hide);
    HideCrosshair(hide);
    HideCrosshairAim(hide);
    objectsIconsHidden = hide;
  };
  // Two frames let the interface take the new size; the two ends of frame let it be drawn so.
  const auto settle = []() -> eng::Task {
    co_await eng::NextFrame{};
    co_await eng::NextFrame{};
    co_await eng::EndOfFrame{};
    co_await eng::EndOfFrame{};
  };
  // The picture is written by the next drawing of the screen: until then neither the interface
  // nor the screen size may change, or the picture shows the next step.
  const auto written = []() -> eng::Task { co_await eng::Until{[] { return !eng::Graphics::screenshotPending(); }}; };
  for (std::size_t i = 0; i < list.size(); ++i) {
    applyResolution(static_cast<int>(i));
    eng::log::info("Resolution changed to {}x{} {}", list[i].width, list[i].height, list[i].screenshotName);
    showAll(false);
    co_await settle();
    // When no picture could be requested there is nothing to wait for, and the sweep goes on to
    // the next step.
    if (TakeScreenshot("_UI")) co_await written();
    showAll(true);
    co_await settle();
    if (TakeScreenshot("_NoUI")) co_await written();
    // Between passes this picks the entry the next pass applies anyway; after the last one it
    // wraps, so the sweep ends at the first resolution.
    NextResolution();
  }
  if (timeScale != 0) PauseManager::SetTimeScale(timeScale);
  // A pass ends with everything hidden, so these calls bring back only what was visible before the
  // sweep.
  HideUI(wasUIHidden);
  HideCrosshair(wasCrosshairHidden);
  HideCrosshairAim(wasCrosshairAimHidden);
  objectsIconsHidden = wereIconsHidden;
  sweepRunning_ = false;
}

// Begins by re-enabling what an earlier call hid, so repeated calls do not lose track of those
// renderers. The showOnlyPlane flag is not touched here.
void TestingHelper::SwitchShowOnlyPlane(bool only, bool shadow) {
  for (const eng::Ref<eng::Renderer>& r : onlyPlaneHiddenRenderers)
    if (r) r->setEnabled(true);
  onlyPlaneHiddenRenderers.clear();
  std::vector<eng::Camera*> perspective;
  for (eng::Camera* c : eng::Camera::allCameras())
    if (!c->orthographic) perspective.push_back(c);
  if (!only) {
    for (eng::Camera* c : perspective) c->backgroundColor = defCameraColor;
    return;
  }
  const eng::SceneObject* plane = PlayerPlanes::currentPlane.get();
  if (!plane) return;
  const eng::Renderer* styleQuad = ColorSetup::instance ? ColorSetup::instance->quadr.get() : nullptr;
  for (eng::Renderer* r : eng::World::current().findComponents<eng::Renderer>(false)) {
    // Renderers that are already off are not recorded, otherwise the undo would switch them on.
    if (!r->enabled() || r == styleQuad || inSubtree(r->object(), *plane)) continue;
    // With `shadow`, a renderer whose object has a PlaneShadowHangar stays visible although it
    // lies outside the plane's subtree.
    if (shadow && r->object().getComponent<PlaneShadowHangar>()) continue;
    r->setEnabled(false);
    onlyPlaneHiddenRenderers.emplace_back(r);
  }
  for (eng::Camera* c : perspective) {
    defCameraColor = c->backgroundColor;
    c->backgroundColor = onlyPlaneCameraBackground;
  }
}

void TestingHelper::SetEditCameraOffset(bool on) {
  editCameraOffset = on;
  if (!on) currentCameraOffset = currentCameraRotation = {};
}

// Covers only these five switches; the account ids, showOnlyPlane and the hidden-object lists keep
// their values.
void TestingHelper::ResetAll() {
  showFPS = false;
  dontUseColorSetup = false;
  immortal = false;
  forceNightMission = false;
  forceMission = -1;
}

// A line whose second word is "dev" becomes a command or a problem; others are copied to `rest`
// unchanged. "30 dev hide_ui 1 # clean" gives a HideUI command for frame 30 with `on` true and
// leaves an empty line.
DevScript TestingHelper::SplitDevScript(std::string_view text, std::string_view name, bool allowed) {
  DevScript out;
  int lineNo = 0;
  std::size_t start = 0;
  // The `<=` gives text ending in a newline one last empty line, which adds nothing. Moving
  // `start` past the size ends the loop.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    const auto keep = [&] {
      out.rest += line;
      if (nl != std::string_view::npos) out.rest += '\n';
    };
    // nextWord eats into this copy, while `line` stays whole for keep.
    std::string_view rest = line;
    const std::string_view frameWord = nextWord(rest);
    if (frameWord.empty() || frameWord.front() == '#' || nextWord(rest) != "dev") {
      keep();
      continue;
    }
    // A blank line in its place keeps the other lines' numbers in the script reader's reports.
    if (nl != std::string_view::npos) out.rest += '\n';
    const auto fail = [&](const std::string& what) {
      out.problems.push_back(fmt::format("{}:{}: {}", name, lineNo, what));
    };
    if (!allowed) {
      fail("\"dev\" lines run only in a development run (--dev-tools)");
      continue;
    }
    DevCommand c;
    c.line = lineNo;
    {
      eng::ScriptTiming timing;
      if (std::string problem = eng::parseScriptTiming(frameWord, timing); !problem.empty()) {
        fail(problem);
        continue;
      }
      c.frame = timing.frame;
      c.relative = timing.relative;
    }
    const std::string_view tool = nextWord(rest);
    // Handled before comments and arguments are split off, so the message keeps its '#' and inner
    // spacing: "5 dev console a  # b" carries "a  # b".
    if (tool == "console") {
      c.kind = DevCommand::Kind::Console;
      c.text = std::string(rest);
      out.commands.push_back(std::move(c));
      continue;
    }
    // A '#' starts a comment even inside a word: "screenshot shot#1" has the suffix "shot".
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = trim(rest.substr(0, hash));
    std::vector<std::string_view> args;
    for (std::string_view w = nextWord(rest); !w.empty(); w = nextWord(rest)) args.push_back(w);
    // Reports surplus arguments itself, so the caller only has to skip the line.
    const auto arity = [&](std::size_t most) {
      if (args.size() <= most) return true;
      fail(
          fmt::format("\"dev {}\" takes at most {} argument{}, not {}", tool, most, most == 1 ? "" : "s", args.size()));
      return false;
    };
    if (tool == "kill_enemies" || tool == "kill_objectives" || tool == "screenshots_all_res" ||
        tool == "next_resolution") {
      if (!arity(0)) continue;
      c.kind = tool == "kill_enemies"      ? DevCommand::Kind::KillEnemies
               : tool == "kill_objectives" ? DevCommand::Kind::KillObjectives
               : tool == "next_resolution" ? DevCommand::Kind::NextResolution
                                           : DevCommand::Kind::ScreenshotsAllRes;
    } else if (tool == "hide_ui") {
      if (args.size() != 1 || (args[0] != "0" && args[0] != "1")) {
        fail("\"dev hide_ui\" takes 1 (hide) or 0 (show)");
        continue;
      }
      c.kind = DevCommand::Kind::HideUI;
      c.on = args[0] == "1";
    } else if (tool == "screenshot") {
      if (!arity(1)) continue;
      if (!args.empty() && !plainSuffix(args[0])) {
        fail(fmt::format("a screenshot suffix has at most {} letters, digits, '_', '-' and '.', not \"{}\"", kMaxSuffix,
                         args[0]));
        continue;
      }
      c.kind = DevCommand::Kind::Screenshot;
      if (!args.empty()) c.text = std::string(args[0]);
    } else {
      fail(
          fmt::format("unknown tool \"{}\" (kill_enemies, kill_objectives, hide_ui, screenshot, screenshots_all_res, "
                      "next_resolution, console)",
                      tool));
      continue;
    }
    out.commands.push_back(std::move(c));
  }
  // All or nothing: one bad line keeps the good ones from running as half a script.
  if (!out.problems.empty()) out.commands.clear();
  return out;
}

bool TestingHelper::RunDevCommand(const DevCommand& c) {
  // A console message needs no helper, so it is handled before the instance check; the other kinds
  // fail without one.
  if (c.kind == DevCommand::Kind::Console) {
    DevConsole::Log(c.text);
    return true;
  }
  TestingHelper* h = instance.get();
  if (!h) {
    eng::log::error("dev line {}: there is no TestingHelper in this run", c.line);
    return false;
  }
  switch (c.kind) {
    case DevCommand::Kind::KillEnemies: KillEnemies(true, true, true); return true;
    case DevCommand::Kind::KillObjectives: KillEnemies(true, false, true); return true;
    case DevCommand::Kind::HideUI: h->HideUI(c.on); return true;
    // The number advances first, so the picture already carries the new one.
    case DevCommand::Kind::Screenshot: h->PrepareScreenShotNum(false, c.text); return h->TakeScreenshot(c.text);
    case DevCommand::Kind::ScreenshotsAllRes:
      // Tested before the number advances: a change during a sweep would give its remaining
      // pictures another number.
      if (h->SweepRunning()) {
        eng::log::warn("dev line {}: a screenshot sweep is running already", c.line);
        return false;
      }
      h->PrepareScreenShotNum(true, "");
      return h->TakeScreenshotAllRes();
    case DevCommand::Kind::NextResolution: h->NextResolution(); return true;
    case DevCommand::Kind::Console: break;
  }
  return false;
}

void TestingHelper::awake() {
  // Only the helper that becomes the kept instance resets its switches.
  if (eng::claimKeptInstance(instance, *this)) ResetAll();
}

void TestingHelper::update() {
  // The keys belong to development runs; a logged-in tester account alone does not enable them.
  if (!developmentRun) return;
  using eng::Key;
  if (eng::RawInput::keyPressed(Key::F5)) KillEnemies(true, true, true);
  if (eng::RawInput::keyPressed(Key::F6)) KillEnemies(true, false, true);
  if (eng::RawInput::keyPressed(Key::F7)) HideUI(!uiHidden);
  if (eng::RawInput::keyPressed(Key::F8)) {
    PrepareScreenShotNum(false, "");
    TakeScreenshot("");
  }
  if (eng::RawInput::keyPressed(Key::F9) && !sweepRunning_) {
    PrepareScreenShotNum(true, "");
    TakeScreenshotAllRes();
  }
}

void TestingHelper::onDestroy() {
  // The removal of a surplus copy must not clear the reference to the kept helper.
  if (instance.get() == this) instance = nullptr;
}

// Clears the static state only; a helper object that still exists is not destroyed.
void TestingHelper::resetStatics() {
  instance = nullptr;
  testerSeen_ = false;
  developmentRun = false;
}
