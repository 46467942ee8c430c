/*
 * Turns requests for voice messages into clips played one after another with subtitles. Static
 * calls build a text entry from a folder and a name, filter repeats by game time and append it to
 * a shared queue, creating the radio component when there is none. That component's update takes
 * the oldest entry once nothing plays or loads, and a coroutine picks a version, finds a voice
 * that has it and plays it. Queue, repeat times and version counts are static, so they outlast a
 * scene's radio and are reset when the engine shuts down.
 */
#include "missions/radio.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/mui_data.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"

namespace {

// No message has anywhere near this many recordings; the count stops here whatever the folder
// holds, so a runaway folder cannot stall the first play.
constexpr int kMaxVersions = 999;

// "01" ... "09", then "10", "11", ...
std::string versionText(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// Joins the parts into a resource path: "EN" and "Misc/roger_02" give "RADIO/EN/Misc/roger_02".
std::string clipPath(std::string_view voice, std::string_view entry) {
  std::string p = "RADIO/";
  p += voice;
  p += '/';
  p += entry;
  return p;
}

// Versions of `prefix` ("RADIO/EN/Misc/roger") numbered from 01 without gaps. Only the index
// is asked: nothing is loaded and a miss is not an error.
int countVersions(const std::string& prefix) {
  const eng::Resources& res = eng::Resources::current();
  // n is the last version found, so the probe asks for n + 1. Versions 01, 02 and 04 count as 2,
  // because the search ends at the first gap.
  int n = 0;
  while (n < kMaxVersions && res.exists<eng::AudioClip>(prefix + "_" + versionText(n + 1))) ++n;
  return n;
}

bool inMission() { return Radio::missionOn && Radio::missionOn(); }

// Repeat delays are measured on this clock; without a world it reads 0.
double gameTime() { return eng::World::hasCurrent() ? eng::Time::time() : 0.0; }

// Ids that name a clip: every member but none (section markers and unknown numbers have no name).
std::string_view clipName(eRadio t) { return t == eRadio::none ? std::string_view{} : eng::enumName(t); }

// Queues the message t under the kind folder; ids without a clip are reported once each.
void queueById(eRadio t, const char* kindFolder, eRadio delayType) {
  const std::string_view name = clipName(t);
  if (name.empty()) {
    const int id = static_cast<int>(t);
    eng::log::warnOnce("Radio.id." + std::to_string(id), "Radio: message id {} has no clip", id);
    return;
  }
  // PlayFile reads dir when it builds the entry, so the folder has to be set just before the call.
  // It stays set afterwards and applies to a later direct PlayFile.
  Radio::dir = kindFolder;
  Radio::PlayFile(name, delayType);
}

}  // namespace

// ---------------------------------------------------------------- RadioList

RadioList::~RadioList() { Clear(); }

void RadioList::Add(std::string d) {
  auto e = std::make_unique<RadioListElement>();
  e->data = std::move(d);
  // The address is taken before e is moved into the chain, since e is null after that. Links run
  // from the oldest entry to the newest.
  RadioListElement* newest = e.get();
  if (head)
    head->pointer = std::move(e);
  else
    tail = std::move(e);
  head = newest;
}

void RadioList::AddDifferent(std::string d) {
  if (Has(d)) return;
  Add(std::move(d));
}

// Takes the oldest entry out of the chain and makes the next one the tail.
std::string RadioList::Get() {
  if (!tail) return {};
  std::unique_ptr<RadioListElement> oldest = std::move(tail);
  tail = std::move(oldest->pointer);
  // head does not own its element. Left set after the last entry goes, it would dangle, and the
  // next Add would write through it.
  if (!tail) head = nullptr;
  return std::move(oldest->data);
}

// An empty queue has no newest entry, so the answer is false.
bool RadioList::Has(std::string_view d) const { return head && head->data == d; }

void RadioList::Clear() {
  // Unlinked one at a time: a long chain freed through its owners would recurse once per entry.
  while (tail) tail = std::move(tail->pointer);
  head = nullptr;
}

int RadioList::Count() const {
  int n = 0;
  for (const RadioListElement* e = tail.get(); e; e = e->pointer.get()) ++n;
  return n;
}

// ---------------------------------------------------------------- Radio: static operations

ENG_REFLECT(Radio) {
  t.field("showSubtitles", &Radio::showSubtitles);
  t.field("subtitles", &Radio::subtitles);
}

// The values repeat the initialisers in the class, so a changed default must be changed in both
// places. missionOn and messageListener are left as they are.
void Radio::resetStatics() {
  instance = nullptr;
  audios = nullptr;
  radioList.reset();
  dir = "Misc/";
  defaultVO = "EN";
  localizedVO = {{eNation::en, "EN"}, {eNation::rus, "RU"}, {eNation::ger, "DE"}, {eNation::num, "UK"}};
  playDelays = {{eRadio::none, 3.0f}};
  lastPlayTimes.clear();
  data.clear();
  boundEngine_ = nullptr;
}

void Radio::bindToRun() {
  eng::Engine* engine = eng::Engine::current();
  // One reset is registered per engine. The reset also clears boundEngine_, so a later engine
  // binds afresh even if it gets the same address.
  if (!engine || engine == boundEngine_) return;
  boundEngine_ = engine;
  // Repeat times are game times of one run and version counts belong to its content, so a new
  // engine (a new run, the next test) starts over.
  engine->onShutdown([] { resetStatics(); });
}

void Radio::Message(eRadio t) {
  // The listener hears of the message even when it has no clip or is then dropped by its repeat
  // delay.
  if (messageListener) messageListener(t);
  queueById(t, "Misc/", t);
}

// Free refers to the waiting queue alone. An entry leaves the queue before its clip loads, so a
// message is accepted while another is still being spoken.
void Radio::MessageIfFree(eRadio t) {
  if (IsFree()) Message(t);
}

// Passing targetDestroyed gives all kills one shared delay: with a delay of 3 seconds, a wagon at
// 10 s is queued and a truck at 12 s is dropped.
void Radio::MessageD(eRadio t) { queueById(t, "Destroyed/", eRadio::targetDestroyed); }

void Radio::MessageO(eRadio t) { queueById(t, "OrdersIntro/", eRadio::none); }

void Radio::MessageT(std::string_view name) {
  // An empty name would otherwise queue the bare folder as an entry.
  if (name.empty()) return;
  dir = "Tutorial/";
  PlayFile(name);
}

void Radio::MessageI(std::string_view name) {
  if (name.empty()) return;
  dir = "Intro/";
  PlayFile(name);
}

void Radio::PlayFile(std::string_view t, eRadio delayType) {
  bindToRun();
  // Init must come before the entry is added, because awake of a new radio empties the queue. If
  // no radio can be made, the entry is queued all the same and waits for one.
  if (!instance) Init();
  if (delayType != eRadio::none) {
    // The delay is the type's own entry, else the entry of none, else 3 seconds.
    float delay = 3.0f;
    if (auto d = playDelays.find(delayType); d != playDelays.end())
      delay = d->second;
    else if (auto n = playDelays.find(eRadio::none); n != playDelays.end())
      delay = n->second;
    const double now = gameTime();
    // With a delay of 3, a message accepted at 10.0 blocks its type at 12.9 but not at 13.0. A
    // dropped message leaves the stored time alone, so steady repeats cannot extend the block.
    if (auto last = lastPlayTimes.find(delayType); last != lastPlayTimes.end() && now < last->second + delay) return;
    lastPlayTimes[delayType] = now;
  }
  if (!radioList) radioList = std::make_unique<RadioList>();
  radioList->AddDifferent(dir + std::string(t));
}

void Radio::ResetDelay(eRadio t) { lastPlayTimes.erase(t); }

void Radio::Stop() {
  if (Radio* r = instance.get()) r->StopNow();
}

bool Radio::IsFree() { return !radioList || radioList->Empty(); }

void Radio::Init() {
  if (!eng::World::hasCurrent()) return;
  bindToRun();
  // The template is chosen once, when the radio is made; a later change of missionOn does not
  // replace a live radio.
  const std::string_view path = inMission() ? kMissionTemplate : kBaseTemplate;
  eng::Resources& res = eng::Resources::current();
  if (!res.exists<eng::Template>(path)) {
    eng::log::warnOnce("Radio.template", "Radio: no template \"{}\"", path);
    return;
  }
  auto tpl = res.load<eng::Template>(path);
  if (!tpl) return;
  eng::World& world = eng::World::current();
  eng::SceneObject* made = world.instantiate(*tpl);
  if (!made) return;
  // The copy's awake made it the instance; a template without the component still speaks,
  // without subtitles.
  if (!made->getComponent<Radio>()) {
    eng::log::warnOnce("Radio.root", "Radio: the template \"{}\" has no Radio on its root", path);
    made->addComponent<Radio>();
  }
}

std::string Radio::GetRadioDir() {
  // A nation without an entry in localizedVO falls through to the interface language, which is
  // compared with every folder in the map, including the one stored under num.
  if (MUI_data::Get(eCheck::useNationalVoices)) {
    if (auto it = localizedVO.find(Player::nation); it != localizedVO.end()) return it->second;
  }
  std::string language = Trl::GetCurrentLanguageCode();
  for (const auto& [nation, folder] : localizedVO)
    if (textrules::equalsIgnoreCase(folder, language)) return language;
  return defaultVO;
}

// ---------------------------------------------------------------- Radio: the live radio

void Radio::awake() {
  // The newest radio wins and the older object is destroyed. Should the older one's onDestroy run
  // later, it finds another instance and leaves the shared references alone.
  if (Radio* other = instance.get(); other && other != this) {
    if (eng::World* w = other->object().world()) w->destroy(&other->object());
  }
  instance = this;
  audios = getComponent<eng::AudioSource>();
  if (!audios) eng::log::warn("Radio on \"{}\" has no AudioSource: it cannot speak", name());
  object().setName(std::string(kObjectName));
  StopNow();
}

void Radio::onDestroy() {
  // Only the current instance may clear these; a replaced radio would otherwise silence its
  // successor.
  if (instance.get() != this) return;
  instance = nullptr;
  audios = nullptr;
}

void Radio::StopNow() {
  if (eng::AudioSource* a = audios.get(); a && a->isPlaying()) a->stop();
  if (radioList) radioList->Clear();
}

int Radio::GetMaxVersion(const std::string& r) const {
  const auto it = data.find(r);
  return it == data.end() ? 0 : it->second;
}

// Draws from 1 to the stored count. Without recordings it gives 1, so the entry still gets a
// number that can be looked up and logged.
int Radio::GetRandomVersion(const std::string& r) const {
  const int max = GetMaxVersion(r);
  return max <= 0 ? 1 : eng::Random::audio().rangeInclusive(1, max);
}

void Radio::CalculateMaxVersion(const std::string& r) {
  // The count is stored even when it is 0, so a message without recordings is not searched for
  // again on each play.
  if (data.contains(r)) return;
  const std::string voice = GetRadioDir();
  int n = countVersions(clipPath(voice, r));
  // The default voice is asked only if the chosen one has nothing and is a different folder.
  if (n == 0 && !textrules::equalsIgnoreCase(voice, defaultVO)) n = countVersions(clipPath(defaultVO, r));
  data[r] = n;
}

// r is taken by value because the coroutine outlives the call that started it. The flag is set
// before the first wait, so update cannot start a second load meanwhile.
eng::Task Radio::LoadNewClip(std::string r) {
  loadingClip = true;
  CalculateMaxVersion(r);
  const std::string entry = r + "_" + versionText(GetRandomVersion(r));
  if (eng::AudioSource* a = audios.get()) a->clip = nullptr;

  eng::Resources& res = eng::Resources::current();
  std::shared_ptr<eng::AudioClip> clip;
  std::string path;
  // The chosen voice is tried first, then the default. A version that is absent or fails to load
  // moves on to the next voice.
  const std::array<std::string, 2> voices = {GetRadioDir(), defaultVO};
  for (const std::string& voice : voices) {
    path = clipPath(voice, entry);
    if (!res.exists<eng::AudioClip>(path)) continue;
    auto request = res.loadAsync<eng::AudioClip>(path);
    co_await request;
    clip = request->asset;
    if (clip) break;
  }

  // The source is fetched again after the wait, as it may have gone while the clip was loading.
  eng::AudioSource* a = audios.get();
  const bool found = clip && a;
  if (found) {
    a->volume = MUI_data::GetFloat(eSlider::volumeInterface);
    a->clip = clip;
    a->play();
  } else if (inMission()) {
    eng::log::error("ClipNotFound  {}", path);
  } else {
    eng::log::info("ClipNotFound  {}", path);
  }

  // A message that could not be played shows its text even with the player's subtitle option off.
  // Both text slots must exist in the list, though either may be empty.
  if (showSubtitles && subtitles.size() >= 2 && (MUI_data::Get(eCheck::showSubtitles) || !found)) {
    eng::TextMesh* first = subtitles[0].get();
    eng::TextMesh* second = subtitles[1].get();
    const std::vector<std::string_view> parts = textrules::split(entry, '/');
    if (!parts.empty() && parts.front() == "Destroyed") {
      // Kills come in bursts: their subtitles would cover the view, so after the first one
      // this radio shows none at all.
      showSubtitles = false;
      if (first) first->setText("");
      if (second) second->setText("");
    } else {
      // The folder is dropped from the key: "Misc/roger_02" looks up "t_roger_02". A missing
      // translation blanks the text, so no earlier subtitle remains.
      const std::string key = "t_" + std::string(parts.empty() ? std::string_view(entry) : parts.back());
      if (first) {
        if (Trl::Has(key)) {
          first->setText(Trl::Get(key));
          eng::sendMessage(first->object(), "TextChanged");
        } else {
          first->setText("");
        }
      }
      if (second) second->setText(first ? first->text() : std::string());
    }
  }
  loadingClip = false;
}

void Radio::update() {
  // A radio on its way out (another took over) leaves the queue to the instance.
  if (instance.get() != this) return;
  // Returning here while a clip plays keeps its subtitle up; the texts are cleared on a later
  // update, once the source is silent.
  if (eng::AudioSource* a = audios.get(); a && a->isPlaying()) return;
  for (const auto& s : subtitles)
    if (eng::TextMesh* t = s.get(); t && !t->text().empty()) t->setText("");
  // loadingClip covers the gap in which an entry has left the queue but its clip is not yet
  // playing.
  if (radioList && !radioList->Empty() && !loadingClip) startTask(LoadNewClip(radioList->Get()), "clip");
}
