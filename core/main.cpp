// The game executable: loads the first scene from content and runs the frame loop.
//
// Display modes: a real window by default; --offscreen draws with OpenGL but without a display
// (the SDL "offscreen" video driver over EGL), for screenshots on build machines; --headless
// draws nothing at all.
//
// A bad command line (an unknown option, a value that does not read or is out of range) ends the
// run with exit code 2 after one line saying what was wrong; so does a script whose wait timed
// out or whose click found nothing to click, after the frame it happened in.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app_info.hpp"
#include "core/dev_console.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/player_report.hpp"
#include "core/print_save.hpp"
#include "core/save_wrapper.hpp"
#include "core/testing_helper.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/scene_dump.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/math/random.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "missions/custom_campaign_cli.hpp"
#include "missions/mission_record_file.hpp"
#include "missions/print_mission.hpp"
#include "online/cloud_check.hpp"
#include "online/cloud_save_game.hpp"
#include "ui/mui_scaling.hpp"

namespace {

constexpr int kBadCommandLine = 2;
// The generator's start for a --fixed-step run without --seed: scripted runs and their dumps
// then repeat from run to run instead of following the clock.
constexpr std::uint32_t kFixedStepDefaultSeed = 1;

// A whole number from 0 to 2^32 - 1 written in decimal digits only (no sign, no spaces).
std::optional<std::uint32_t> parseSeed(std::string_view text) {
  std::uint32_t v = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The desktop build: a Linux standalone PC build with keyboard and mouse, without touch or tilt.
PlatformProfile DesktopProfile() {
  PlatformProfile p;
  p.android = false;
  p.mobile = false;
  p.PC = true;
  p.linuxStandalone = true;
  p.keyboardAvailable = true;
  return p;
}

}  // namespace

static int runGame(int argc, char** argv) {
  CLI::App app{std::string(game::kGameName)};
  bool headless = false;
  bool offscreen = false;
  std::int64_t frames = -1;
  std::string scene = "Startup";
  std::vector<std::string> extraContent;
  double fixedStep = 0;
  bool fixed = false;
  std::string screenshot;
  std::int64_t screenshotFrame = 1;
  int width = 1280, height = 720;
  std::string script;
  app.add_flag("--headless", headless, "Run without a window, renderer or audio device");
  std::string caFile;
  app.add_option("--ca-file", caFile,
                 "Trust the certificate authorities of this PEM file instead of the system's (else "
                 "$AERODROME_CA_FILE)");
  bool cloudCheck = false;
  app.add_flag("--cloud-check", cloudCheck,
               "Register, store, load and log in on the cloud server, print the outcome and exit");
  app.add_flag("--offscreen", offscreen, "Draw with OpenGL but without a display (no window shown)");
  app.add_option("--frames", frames, "Stop after this many frames");
  app.add_option("--scene", scene, "The scene to start with");
  app.add_option("--content", extraContent, "An extra content folder, searched before the built-in one");
  app.add_flag("--fixed-step", fixed, "Every frame lasts exactly 1/30 s");
  bool paced = false;
  app.add_flag("--paced", paced,
               "With --fixed-step: each frame also lasts at least 1/30 s of real time, so the game's delays and "
               "time-outs mean real time");
  std::int64_t clockDays = 0;
  app.add_option("--clock-days", clockDays,
                 "The local clock reads this many days later (earlier when negative) than the real time")
      ->check(CLI::Range(-eng::SystemClock::kMaxDayOffset, eng::SystemClock::kMaxDayOffset));
  app.add_option("--screenshot", screenshot, "Write the screen to this PNG file (see --screenshot-frame)");
  app.add_option("--screenshot-frame", screenshotFrame,
                 "The frame after whose drawing the screenshot is taken (from 1)")
      ->check(CLI::PositiveNumber);
  app.add_option("--width", width, "Window width in pixels")->check(CLI::PositiveNumber);
  app.add_option("--height", height, "Window height in pixels")->check(CLI::PositiveNumber);
  app.add_option("--script", script,
                 "Play scripted input from this file: lines \"<frame or +N> <command> <args>\", the commands input "
                 "events, screenshot, quit, click <object path>, wait active <object path>, wait scene <name> and "
                 "wait log <text> (waits take timeout=<s>, 30 s by default; a timed-out wait or a failed click ends "
                 "the run with exit code 2)");
  bool devTools = false;
  app.add_flag("--dev-tools", devTools,
               "A development run: the testers' tools, their keys (F5 to F9) and the script's \"dev\" lines");
  bool devConsole = false;
  app.add_flag("--dev-console", devConsole, "Show every log line in an on-screen console");
  std::string dumpTree;
  app.add_option("--dump-tree", dumpTree,
                 "When the run ends, write every scene object to this file (one line each: path, active, world "
                 "position, text)");
  bool prefsCheck = false;
  bool careerCheck = false;
  app.add_flag("--career-check", careerCheck,
               "Load, play one mission of and save the advanced us career (restart check)");
  app.add_flag("--prefs-check", prefsCheck, "Count this run in the encrypted preferences (restart check)");
  std::string profile = "phone";
  app.add_option("--profile", profile,
                 "Build profile: phone (the phone store build, the default) or desktop (PC, Linux standalone, no touch "
                 "or accelerometer)")
      ->check(CLI::IsMember({"phone", "desktop"}));
  std::vector<std::string> printCareer;
  app.add_option("--print-career", printCareer, "Print a new career of <nation> <mode> as text and exit")->expected(2);
  std::vector<std::string> printSave;
  app.add_option("--print-save", printSave, "Print the stored career of <nation> <mode> as text and exit")->expected(2);
  std::string importSaves;
  const CLI::Option* importOption = app.add_option(
      "--import-saves", importSaves,
      "Replace the stored careers by the saves of a gameplay cloud-save JSON file before anything else (alone: "
      "import and exit)");
  std::vector<std::string> career;
  app.add_option("--career", career,
                 "Pick the career of <nation> <mode> before the first scene, as the nation choice does")
      ->expected(2);
  MissionPrintRequest printMission;
  app.add_option("--print-mission", printMission.args,
                 "Generate a mission for a new career of <nation> <mode> <campaign 0-5|auto> <finished missions>, "
                 "print it and exit")
      ->expected(4);
  app.add_option("--mission-index", printMission.missionIndex, "With --print-mission: the campaign's mission index");
  app.add_option("--write-mission", printMission.writeMission,
                 "With --print-mission: also write the mission as a record for --mission-record");
  std::string checkCampaign, importCampaign;
  app.add_option("--check-campaign", checkCampaign, "Read a user campaign file, print it as written back and exit");
  app.add_option("--import-campaign", importCampaign, "Store a user campaign file under a new uid and exit");
  std::string missionRecord;
  app.add_option("--mission-record", missionRecord,
                 "Fly the mission of this JSON record (its career, objectives and squadrons); templates are found "
                 "in the file's folder first");
  std::string seedText;
  app.add_option("--seed", seedText,
                 "Start the random generator from this whole number (0 to 4294967295); with --fixed-step the run "
                 "repeats exactly (--fixed-step alone starts from 1)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help (asked for: success) or what was wrong.
    return app.exit(e) == 0 ? EXIT_SUCCESS : kBadCommandLine;
  }
  std::optional<std::uint32_t> seed;
  if (!seedText.empty() || app.count("--seed") > 0) {
    seed = parseSeed(seedText);
    if (!seed) {
      fmt::print(stderr, "--seed: \"{}\" is not a whole number from 0 to 4294967295\n", seedText);
      return kBadCommandLine;
    }
  }
  std::optional<CareerChoice> careerChoice;
  if (!career.empty()) {
    std::string why;
    careerChoice = ParseCareerChoice(career[0], career[1], why);
    if (!careerChoice) {
      fmt::print(stderr, "--career: {}\n", why);
      return kBadCommandLine;
    }
  }
  if (importOption->count() > 0) {
    const SavePrint imported = ImportSaves(importSaves);
    fmt::print(imported.exitCode == 0 ? stdout : stderr, "{}", imported.text);
    if (imported.exitCode != 0) return imported.exitCode;
    // Asked for nothing else: the import was the whole run.
    bool more = false;
    for (const CLI::Option* o : app.get_options()) more = more || (o != importOption && o->count() > 0);
    if (!more) return EXIT_SUCCESS;
  }
  if (!printMission.args.empty()) {
    printMission.seed = seed.value_or(1);
    const MissionPrint mission = PrintMission(printMission);
    fmt::print(mission.exitCode == 0 ? stdout : stderr, "{}", mission.text);
    return mission.exitCode;
  }
  if (!printCareer.empty()) {
    const CareerPrint career = PrintCareer(printCareer[0], printCareer[1]);
    fmt::print(career.ok ? stdout : stderr, "{}", career.text);
    return career.ok ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  if (!printSave.empty()) {
    const SavePrint save = PrintSave(printSave[0], printSave[1]);
    fmt::print(save.exitCode == 0 ? stdout : stderr, "{}", save.text);
    return save.exitCode;
  }
  if (!checkCampaign.empty()) return CheckCampaignCommand(checkCampaign, extraContent);
  if (!importCampaign.empty()) return ImportCampaignCommand(importCampaign, extraContent);
  // Every subsystem branches on the build flags from its first object on, so the profile is
  // chosen before the engine exists.
  if (profile == "desktop") Platform::useProfile(DesktopProfile());
  if (fixed) {
    fixedStep = 1.0 / 30.0;
    if (!seed) seed = kFixedStepDefaultSeed;
  }
  if (headless && offscreen) {
    eng::log::error("--headless and --offscreen exclude each other");
    return EXIT_FAILURE;
  }
  // Must be set before the video system starts; an explicit choice in the environment wins.
  if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);

  // The record is read whole before anything starts, so a refused file changes nothing.
  std::optional<MissionRecordFile> record;
  if (!missionRecord.empty()) {
    std::ifstream in(missionRecord, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> problems;
    record = in ? ReadMissionRecord(text, problems) : std::nullopt;
    if (!in) problems.push_back("the file cannot be read");
    if (!record) {
      for (const std::string& p : problems) eng::log::error("--mission-record {}: {}", missionRecord, p);
      return EXIT_FAILURE;
    }
    scene = "mission";
  }

  eng::EngineConfig config;
  if (record) config.contentRoots.push_back(std::filesystem::absolute(missionRecord).parent_path());
  for (auto& c : extraContent) config.contentRoots.emplace_back(c);
  for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
  // The cloud check is the only player of its run: without a scene of the game, no cloud code of
  // the game (the controller's background stores after each scene load) uses its login.
  if (cloudCheck && app.count("--scene") == 0) scene = "CloudCheck";
  config.firstScene = scene;
  config.fixedDelta = static_cast<float>(fixedStep);
  config.headless = headless;
  if (caFile.empty())
    if (const char* fromEnv = std::getenv("AERODROME_CA_FILE")) caFile = fromEnv;  // NOLINT(concurrency-mt-unsafe)
  config.caFile = caFile;
  config.paceFrames = !fixed;
  config.paceFixedStep = fixed && paced;
  config.windowWidth = width;
  config.windowHeight = height;

  if (seed) config.seed = *seed;
  // The offscreen drawing surface keeps the size it was made with, and a development run may
  // switch to any test resolution: the surface is made as large as the largest one, and the
  // window then takes the asked-for size.
  const bool growSurface = offscreen && devTools;
  if (growSurface)
    for (const TestResolutionConfig& r : MUI_setup_Scaler::testResolutions) {
      config.windowWidth = std::max(config.windowWidth, r.width);
      config.windowHeight = std::max(config.windowHeight, r.height);
    }

  if (clockDays != 0) eng::LocalClock::install(std::make_shared<eng::SystemClock>(clockDays));
  // With --dev-console every log line from here on reaches the console (the capture echoes to stderr).
  std::optional<eng::LogCapture> devLog;
  if (devConsole) devLog.emplace(true);
  eng::Engine engine(config);
  if (growSurface) eng::Screen::setResolution(width, height, false);
  // The engine takes a seed of 0 for "from the clock"; an asked-for 0 is a seed like any other.
  if (seed) {
    eng::Random::global().seed(*seed);
    eng::Random::audio().seed(*seed);
  }
  eng::log::info("{} {}", game::kGameName, game::applicationVersion());
  if (!headless && eng::Graphics::backend().isNull()) {
    // Asked to draw and cannot: a screenshot run must not pass with an empty picture.
    eng::log::error("No OpenGL renderer could be started");
    return EXIT_FAILURE;
  }
  // The script's "dev" lines are the game's own commands; the input reader gets the rest and
  // runs them in their place. A line's turn comes as the frame's input is collected; the tool
  // itself runs in that frame's task phase, as before the reader learned to wait.
  DevScript devScript;
  std::vector<const DevCommand*> devDue;
  if (!script.empty()) {
    std::error_code ec;
    std::ifstream in(script, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(script, ec)) {
      eng::log::error("Cannot read the input script \"{}\"", script);
      return EXIT_FAILURE;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    devScript = TestingHelper::SplitDevScript(text, script, devTools);
    for (const std::string& p : devScript.problems) eng::log::error("{}", p);
    std::vector<eng::ScriptCall> calls;
    for (const DevCommand& c : devScript.commands)
      calls.push_back({c.line, {c.frame, c.relative}, [&devDue, &c] { devDue.push_back(&c); }});
    if (!devScript.problems.empty() ||
        !eng::input::scripted().loadScriptText(devScript.rest, script, nullptr, std::move(calls)))
      return EXIT_FAILURE;
  }
  // Pictures of the script's screenshot lines left from an earlier run must not pass for this
  // run's; a headless run takes none and leaves them be.
  if (!headless)
    for (const std::string& name : eng::input::scripted().scheduledScreenshots()) {
      std::error_code ec;
      std::filesystem::remove(eng::ScriptedInputSource::screenshotPath(name), ec);
    }
  if (!screenshot.empty()) {
    // A picture left from an earlier run must not pass for this run's.
    std::error_code ec;
    std::filesystem::remove(screenshot, ec);
    if (frames >= 0 && frames < screenshotFrame)
      eng::log::warn("--screenshot-frame {} is after the last frame ({}); no screenshot will be taken", screenshotFrame,
                     frames);
    // Asked for during the frame's task phase, so that frame's render step writes it.
    engine.world().hooks().taskPhase.push_back([&screenshot, screenshotFrame] {
      if (eng::Time::frameCount() == screenshotFrame) eng::Graphics::captureScreenshot(screenshot);
    });
  }
  if (!dumpTree.empty()) {
    // A dump left from an earlier run must not pass for this run's.
    std::error_code ec;
    std::filesystem::remove(dumpTree, ec);
  }
  // Before the first scene, so that its objects see the chosen career from their creation on.
  if (careerChoice) ChooseCareer(*careerChoice);
  if (record) {
    std::vector<std::string> problems;
    if (!ApplyMissionRecord(*record, problems)) {
      for (const std::string& p : problems) eng::log::error("--mission-record {}: {}", missionRecord, p);
      return EXIT_FAILURE;
    }
  }
  if (cloudCheck) engine.resources().registerMemory("Scenes/CloudCheck.scene.json", R"({"objects":[]})");
  if (!engine.start()) return EXIT_FAILURE;
  if (devTools) {
    TestingHelper::developmentRun = true;
    engine.world().createObject("TestingHelper")->addComponent<TestingHelper>();
    eng::log::info(
        "Developer tools on: F5 kills all enemies, F6 the objectives, F7 hides the interface, F8 takes a "
        "screenshot, F9 screenshots at every test resolution");
  }
  if (!devScript.commands.empty()) {
    engine.world().hooks().taskPhase.push_back([&devDue] {
      for (const DevCommand* c : devDue) TestingHelper::RunDevCommand(*c);
      devDue.clear();
    });
  }
  if (devConsole) {
    if (auto tpl = eng::Resources::current().load<eng::Template>("DEV/DevConsole")) {
      if (eng::SceneObject* o = engine.world().instantiate(*tpl))
        if (auto* console = o->getComponent<DevConsole>()) console->outputToDebugLog = false;
    }
    if (!DevConsole::IsLogging()) {
      eng::log::error("--dev-console: the template \"DEV/DevConsole\" gives no console");
      return EXIT_FAILURE;
    }
    // Each frame hands over the lines logged since the last; the capture still writes them to stderr.
    engine.world().hooks().taskPhase.push_back([&devLog] {
      if (devLog->lines().empty()) return;
      const std::vector<eng::LogLine> lines = devLog->lines();
      devLog->clear();
      for (const eng::LogLine& l : lines)
        DevConsole::Log(l.level == eng::LogLevel::Error     ? "error: " + l.text
                        : l.level == eng::LogLevel::Warning ? "warning: " + l.text
                                                            : l.text);
    });
  }
  if (prefsCheck) SaveWrapper::RunCheck();
  CloudCheck* check = nullptr;
  if (cloudCheck) {
    eng::SceneObject* o = engine.world().createObject("CloudCheck");
    engine.world().keepAcrossLoads(*o);
    if (!CloudSave_GameInterface::instance) o->addComponent<CloudSave_Game>();
    check = o->addComponent<CloudCheck>();
  }
  if (careerCheck) Player::CareerRunCheck();
  const auto ran = engine.run(frames);
  // Written before anything is released, so the dump shows the scene as the last frame left it.
  const bool dumped = dumpTree.empty() || eng::writeSceneTree(engine.world(), dumpTree);
  // The career's planes hold loaded templates; they must go before the engine's resources do.
  Player::ReleaseCareerResources();
  eng::log::info("Stopped after {} frames", ran);
  // A script that timed out (or found nothing to click) fails the run whatever else happened.
  const int scriptExit = engine.exitCode();
  if (check) {
    const bool passed = check->finished && check->passed;
    if (!check->finished) {
      check->failedStep = check->failedStep.empty() ? "register" : check->failedStep;
      check->message = "the run stopped before the check ended";
    }
    fmt::print("{}\n", check->Summary());
    std::fflush(stdout);
    if (scriptExit != 0) return scriptExit;
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  bool screenshotWritten = true;
  if (!screenshot.empty() && !std::filesystem::exists(screenshot)) {
    eng::log::error("The screenshot \"{}\" was not written", screenshot);
    screenshotWritten = false;
  }
  // As with --screenshot, a picture the script asked for and did not get fails the run.
  bool scriptShotsWritten = true;
  for (const std::filesystem::path& shot : eng::input::scripted().screenshotsTaken())
    if (!std::filesystem::exists(shot)) {
      eng::log::error("The script's screenshot \"{}\" was not written", shot.string());
      scriptShotsWritten = false;
    }
  if (scriptExit != 0) return scriptExit;
  if (!dumped || !screenshotWritten || !scriptShotsWritten) return EXIT_FAILURE;
  return EXIT_SUCCESS;
}

int main(int argc, char** argv) {
  // Whatever escapes the game (a full disk while starting, a broken install) ends it with a
  // message instead of a bare abort.
  try {
    return runGame(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "aerodrome: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "aerodrome: stopped by an unknown error\n");
  }
  return EXIT_FAILURE;
}
