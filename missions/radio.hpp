// Radio: the voice messages of a flight (orders, kills, objectives, warnings) with subtitles.
//
// Any part of the game queues a message by its id (`eRadio`) or by clip name through the static
// operations; the radio plays the queue one clip at a time, draws one of the recorded versions
// of each message, picks the voice folder and keeps a repeat delay per message type, so that the
// same kind of message does not chatter. The queue and its bookkeeping are static and outlive
// scenes; the radio itself is a component made on demand from "_PARAMETERS/RadioMission" (while
// a mission runs) or "_PARAMETERS/RadioBase" (elsewhere), on an object named "____RADIO____".
//
// Clips are the audio resources "RADIO/<voice>/<kind folder><name>_<NN>": voice "EN", "RU",
// "DE" or "UK", kind folder "Misc/", "OrdersIntro/", "Destroyed/", "Tutorial/" or "Intro/",
// NN the version from "01" without gaps. A version missing in the chosen voice is taken from
// "EN". Subtitles are the translations of "t_<name>_<NN>", shown on the template's first text
// and copied to its second (its shadow); destruction messages never show one and switch the
// subtitles of that radio off for good.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class AudioSource;
class Engine;
class TextMesh;
}  // namespace eng

// Message ids; the member name is the clip name. The numbers that open each section (1, 100, 200,
// 300, 700, 800, 900) mark the section and have no clip, so they have no member either. Stored
// and sent by number, so they never change.
enum class eRadio : int {
  none = 0,
  startBombingRun = 2,
  bombsAway = 3,
  bomberMoveAway = 4,
  autoFlyingHome = 5,
  flyingHome = 6,
  enemyPlaneAcquired = 7,
  targetAcquired = 8,
  flyingReload = 9,
  missionFailedDestroyed = 89,
  readyForOrders = 90,
  letsDoIt = 91,
  roger = 92,
  enemyFightersApproaching = 101,
  enemyBombersApproaching = 102,
  bridgeDestroyed = 201,
  buildingDestroyed = 202,
  fuelTankDestroyed = 203,
  storageBuildingDestroyed = 204,
  HQDestroyed = 205,
  hangarDestroyed = 230,
  towerDestroyed = 231,
  mineShaftDestroyed = 232,
  tentDestroyed = 233,
  targetDestroyed = 234,
  bunkerDestroyed = 235,
  wagonDestroyed = 301,
  locomotiveDestroyed = 302,
  cisternDestroyed = 303,
  truckDestroyed = 304,
  escortDestroyed = 305,
  tankDestroyed = 306,
  flakDestroyed = 307,
  fighterDestroyed = 350,
  bomberDestroyed = 351,
  baloonDestroyed = 352,
  boatDestroyed = 370,
  cutterDestroyed = 371,
  destroyerDestroyed = 372,
  cruiserDestroyed = 373,
  carrierDestroyed = 374,
  shipDestroyed = 375,
  planeDestroyed = 376,
  tanksConvoyDestroyed = 377,
  orders_intro = 701,
  orders_intro_solo = 702,
  orders_outro = 703,
  pilotCopy = 704,
  pilotCopySolo = 705,
  objectiveFulfilled = 801,
  missionCompleteProtect = 830,
  missionCompleteAttack = 831,
  missionFailedProtect = 832,
  missionFailedBaseDestroyed = 833,
  friendlyPlaneAttacked = 850,
  playerAttacked = 851,
  protectTargetAttacked = 852,
  protectTargetNearFail = 853,
  torpedoDropped = 854,
  bombDropped = 855,
  rocketDropped = 856,
  planePurchased = 901,
  planeRepaired = 902,
  planeUpgraded = 903,
  bombsLoaded = 904,
  pilotRecruited = 905,
  pilotAssignedToPlane = 906,
  pilotTrained = 907,
  constructionCompleted = 908,
  num = 909,
};

ENG_ENUM_NAMES(eRadio, {"none", 0}, {"startBombingRun", 2}, {"bombsAway", 3}, {"bomberMoveAway", 4},
               {"autoFlyingHome", 5}, {"flyingHome", 6}, {"enemyPlaneAcquired", 7}, {"targetAcquired", 8},
               {"flyingReload", 9}, {"missionFailedDestroyed", 89}, {"readyForOrders", 90}, {"letsDoIt", 91},
               {"roger", 92}, {"enemyFightersApproaching", 101}, {"enemyBombersApproaching", 102},
               {"bridgeDestroyed", 201}, {"buildingDestroyed", 202}, {"fuelTankDestroyed", 203},
               {"storageBuildingDestroyed", 204}, {"HQDestroyed", 205}, {"hangarDestroyed", 230},
               {"towerDestroyed", 231}, {"mineShaftDestroyed", 232}, {"tentDestroyed", 233}, {"targetDestroyed", 234},
               {"bunkerDestroyed", 235}, {"wagonDestroyed", 301}, {"locomotiveDestroyed", 302},
               {"cisternDestroyed", 303}, {"truckDestroyed", 304}, {"escortDestroyed", 305}, {"tankDestroyed", 306},
               {"flakDestroyed", 307}, {"fighterDestroyed", 350}, {"bomberDestroyed", 351}, {"baloonDestroyed", 352},
               {"boatDestroyed", 370}, {"cutterDestroyed", 371}, {"destroyerDestroyed", 372}, {"cruiserDestroyed", 373},
               {"carrierDestroyed", 374}, {"shipDestroyed", 375}, {"planeDestroyed", 376},
               {"tanksConvoyDestroyed", 377}, {"orders_intro", 701}, {"orders_intro_solo", 702}, {"orders_outro", 703},
               {"pilotCopy", 704}, {"pilotCopySolo", 705}, {"objectiveFulfilled", 801}, {"missionCompleteProtect", 830},
               {"missionCompleteAttack", 831}, {"missionFailedProtect", 832}, {"missionFailedBaseDestroyed", 833},
               {"friendlyPlaneAttacked", 850}, {"playerAttacked", 851}, {"protectTargetAttacked", 852},
               {"protectTargetNearFail", 853}, {"torpedoDropped", 854}, {"bombDropped", 855}, {"rocketDropped", 856},
               {"planePurchased", 901}, {"planeRepaired", 902}, {"planeUpgraded", 903}, {"bombsLoaded", 904},
               {"pilotRecruited", 905}, {"pilotAssignedToPlane", 906}, {"pilotTrained", 907},
               {"constructionCompleted", 908});

// One waiting entry: its text and the next newer entry.
struct RadioListElement {
  std::unique_ptr<RadioListElement> pointer;  // the next newer element, or none for the newest
  std::string data;                           // kind folder and clip name, "Misc/roger"
};

// The queue of waiting entries, oldest (`tail`) first.
class RadioList {
 public:
  RadioList() = default;
  RadioList(const RadioList&) = delete;
  RadioList& operator=(const RadioList&) = delete;
  ~RadioList();

  // Appends d as the newest entry.
  void Add(std::string d);
  // Appends d unless the newest entry has the same text. Only the newest is compared, so the
  // same message may wait twice when another lies between.
  void AddDifferent(std::string d);
  // Removes and returns the oldest entry; the empty text when nothing waits.
  std::string Get();
  [[nodiscard]] bool Empty() const { return tail == nullptr; }
  // The newest entry has the text d.
  [[nodiscard]] bool Has(std::string_view d) const;
  void Clear();
  // Entries waiting (tests and log lines).
  [[nodiscard]] int Count() const;

  std::unique_ptr<RadioListElement> tail;  // the oldest element; owns the chain
  RadioListElement* head = nullptr;        // the newest element
};

class Radio : public eng::Component {
  ENG_COMPONENT(Radio, eng::Component)
 public:
  static constexpr std::string_view kMissionTemplate = "_PARAMETERS/RadioMission";
  static constexpr std::string_view kBaseTemplate = "_PARAMETERS/RadioBase";
  static constexpr std::string_view kObjectName = "____RADIO____";

  // ---- set in the template ----
  bool showSubtitles = true;
  // No texts, or the subtitle and a second text that always mirrors it (its shadow).
  std::vector<eng::Ref<eng::TextMesh>> subtitles;

  // ---- run time ----
  bool loadingClip = false;  // a clip is being loaded; the queue waits for it

  // ---- static state, kept for the whole run ----
  static inline eng::Ref<Radio> instance;
  static inline eng::Ref<eng::AudioSource> audios;  // the live radio's audio source
  static inline std::unique_ptr<RadioList> radioList;
  static inline std::string dir = "Misc/";  // the kind folder the next PlayFile prefixes
  static inline std::string defaultVO = "EN";
  static inline std::map<eNation, std::string> localizedVO = {
      {eNation::en, "EN"}, {eNation::rus, "RU"}, {eNation::ger, "DE"}, {eNation::num, "UK"}};
  // Repeat delay in seconds per type; the entry of none is the delay of every other type.
  static inline std::map<eRadio, float> playDelays = {{eRadio::none, 3.0f}};
  // Game time at which a message of each type was last accepted.
  static inline std::map<eRadio, double> lastPlayTimes;
  // Recorded versions per queue entry, counted on first use.
  static inline std::unordered_map<std::string, int> data;

  // Whether a mission is running, which picks the template and how a missing clip is logged.
  // The mission controller sets it; without it the radio counts as in the home base.
  static inline std::function<bool()> missionOn;
  // Told of every message queued through Message, before the radio itself would queue it (tests
  // listen here; nothing else does yet). Tests clear it.
  static inline std::function<void(eRadio)> messageListener;

  // ---- queueing ----
  // "Misc/" + the member name, with its own repeat delay.
  static void Message(eRadio t);
  // Message(t) only when nothing waits.
  static void MessageIfFree(eRadio t);
  // "Destroyed/" + the member name; every destruction message shares the delay of
  // targetDestroyed.
  static void MessageD(eRadio t);
  // "OrdersIntro/" + the member name, no repeat delay.
  static void MessageO(eRadio t);
  // "Tutorial/" + the clip name, no repeat delay.
  static void MessageT(std::string_view name);
  // "Intro/" + the clip name, no repeat delay.
  static void MessageI(std::string_view name);
  // The briefing and the base screens call these; those events have no voice.
  static void MessageB(std::string_view /*name*/) {}
  static void MessageBase(std::string_view /*name*/) {}
  // Queues dir + t; with a delay type other than none the message is dropped while the type's
  // repeat delay since its last accepted message runs.
  static void PlayFile(std::string_view t, eRadio delayType);
  static void PlayFile(std::string_view t) { PlayFile(t, eRadio::none); }
  // Forgets when a message of type t was last accepted.
  static void ResetDelay(eRadio t);
  // Stops the playing clip and empties the queue; nothing without a radio.
  static void Stop();
  // Makes the radio from the template that fits missionOn.
  static void Init();
  // Nothing waits in the queue (it counts as free before the first message).
  [[nodiscard]] static bool IsFree();
  // The voice folder: the player's nation with national voices on, else the interface language
  // when it has a voice folder, else defaultVO.
  [[nodiscard]] static std::string GetRadioDir();
  // Back to the program-start state (tests; also when the engine of a run shuts down).
  static void resetStatics();

  // ---- the radio's own steps ----
  void StopNow();
  eng::Task LoadNewClip(std::string r);
  [[nodiscard]] int GetRandomVersion(const std::string& r) const;
  [[nodiscard]] int GetMaxVersion(const std::string& r) const;
  // Counts the versions of entry r (asking the resource index, nothing is loaded) and stores
  // the count in data; nothing when data holds r already.
  void CalculateMaxVersion(const std::string& r);

  void awake() override;
  void onDestroy() override;
  void update() override;

 private:
  // The statics belong to one run: registers their reset with the engine in use.
  static void bindToRun();
  static inline eng::Engine* boundEngine_ = nullptr;
};
