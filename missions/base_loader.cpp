/*
 * Chooses the scene that follows a flight and stages the introduction before a career's first one.
 * Both components begin in start(): the router waits a frame in a task and then loads what
 * NextScene returns, while the introduction either leaves for the base at once or runs
 * StartFirstMission as a timed task. Each scene change here goes through BaseLoader::Load, and the
 * choice rests on the static records of MissionGenerator and Player.
 */
#include "missions/base_loader.hpp"

#include <iterator>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"

// ---------------------------------------------------------------- BaseLoader

std::string_view BaseLoader::NextScene() {
  // Tested before the career, so a user mission leads back to its own screen even for a player who
  // has finished missions.
  if (MissionGenerator::customMission) return MissionGenerator::customMissionIsTest ? "editor" : "communityMenu";
  if (Player::finishedMissions > 0) return "base";
  return "chooseNation";
}

void BaseLoader::Load(std::string_view scene) {
  eng::log::info("BaseLoader: loading scene \"{}\"", scene);
  (void)eng::World::current().requestSceneLoad(scene);
}

void BaseLoader::start() { startTask(route(), "BaseLoader"); }

eng::Task BaseLoader::route() {
  // One frame, so that whatever the ending scene left for this one has settled.
  co_await eng::NextFrame{};
  Load(NextScene());
}

// ---------------------------------------------------------------- BaseLoaderFromMenu

std::string_view BaseLoaderFromMenu::IntroOf(eNation n) {
  const int i = static_cast<int>(n);
  // With five entries, -1 or 5 falls back to intro[1], "Intro_EN".
  if (i < 0 || i >= static_cast<int>(std::size(intro))) return intro[static_cast<int>(eNation::en)];
  return intro[i];
}

bool BaseLoaderFromMenu::SpeaksIntro(std::string_view voiceFolder) {
  return voiceFolder == "EN" || voiceFolder == "RU" || voiceFolder == "DE" || voiceFolder == "US" ||
         voiceFolder == "JP";
}

void BaseLoaderFromMenu::awake() {
  // Hidden until StartFirstMission has asked for the mission, so StartNow cannot be reached from
  // the button too early.
  if (eng::SceneObject* b = startButton.get()) b->setActive(false);
  if (!tm.empty())
    if (eng::TextMesh* t = tm.front().get()) t->object().setActive(false);
}

void BaseLoaderFromMenu::start() {
  setTexts({});
  if (Player::finishedMissions > 0) {
    BaseLoader::Load("base");
    return;
  }
  startTask(StartFirstMission(), "StartFirstMission");
}

void BaseLoaderFromMenu::setTexts(const std::string& s) {
  for (const eng::Ref<eng::TextMesh>& ref : tm) {
    eng::TextMesh* t = ref.get();
    if (!t) continue;
    t->setText(s);
    eng::sendMessage(t->object(), "TextChanged");
  }
}

eng::Task BaseLoaderFromMenu::StartFirstMission() {
  MUI_data::Set(eCheck::hardcoreMode, false);
  MUI_data::Set(eCheck::friendsOnRadar, true);
  eng::log::info("StartFirst mission {}", static_cast<int>(Player::nation));
  // The view points at a literal in the static table, so it stays valid across the waits below.
  const std::string_view entry = IntroOf(Player::nation);
  const std::string s = Trl::Get("t_" + std::string(entry));
  if (!tm.empty())
    if (eng::TextMesh* t = tm.front().get()) t->object().setActive(true);
  setTexts(s);
  // The text stands alone for 1.5 s. With a voice the button follows at 3 s, without one already
  // at 1.5 s.
  co_await eng::Seconds{kTextDelay};
  if (SpeaksIntro(Radio::GetRadioDir())) {
    Radio::MessageI(entry);
    co_await eng::Seconds{kVoiceDelay};
  }
  eng::sendMessage(object(), "InitFirstMission", {}, eng::Receiver::Required);
  if (eng::SceneObject* b = startButton.get()) b->setActive(true);
  MUI_data::Save();
}

void BaseLoaderFromMenu::StartNow() { BaseLoader::Load("mission"); }

ENG_REFLECT(BaseLoader) {}

ENG_REFLECT(BaseLoaderFromMenu) {
  t.field("tm", &BaseLoaderFromMenu::tm);
  t.field("startButton", &BaseLoaderFromMenu::startButton);
  t.message("StartNow", &BaseLoaderFromMenu::StartNow);
}
