// Radio: the voice messages of a flight (orders, kills, objectives, warnings) with subtitles.
//
// Callers queue a message by its id; the radio plays the queue one clip at a time and keeps a
// repeat delay per kind. The queue, the clips and the subtitles are filled in when the radio
// arrives; until then every operation does nothing and the radio always counts as free.
#pragma once

#include <functional>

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

class Radio {
 public:
  // Empties the queue and stops the clip playing.
  static void Stop() {}
  // Told of every message queued through Message, before the radio itself would queue it (tests
  // listen here; nothing else does yet). Tests clear it.
  static inline std::function<void(eRadio)> messageListener;
  // Queues a message.
  static void Message(eRadio t) {
    if (messageListener) messageListener(t);
  }
  // Queues a message only when nothing plays or waits.
  static void MessageIfFree(eRadio /*t*/) {}
  [[nodiscard]] static bool IsFree() { return true; }
};
