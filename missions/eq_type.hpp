// Kinds of mission units and targets: planes, balloons, ground vehicles, trains, ships and town
// structures.
//
// The numbers are sparse and grouped: each group starts with a marker value (the names made of
// underscores) that no unit or objective ever has. Campaign templates, user missions and the
// equipment catalogue store these numbers or member names, so neither may change. Town
// structures are the kinds from `refinery` to `ourBase`.
#pragma once

#include "engine/scene/reflect.hpp"

enum class eqType : int {
  _____PLANES__ = 0,
  fighter = 1,
  hBomber = 4,
  zBomber = 5,
  zeppelin = 6,
  fighter_Grounded = 8,
  bomber_Grounded = 9,
  _____BALOONS__ = 20,
  baloon = 21,
  _____VEHICLES__ = 30,
  tank = 31,
  static_aa = 32,
  vehicle_aa = 33,
  truck = 34,
  convoyAmmo = 35,
  convoyFuel = 36,
  convoyTanks = 37,
  spotlight_AA = 38,
  longRangeArtillery = 39,
  _____TRAINS__ = 50,
  train = 51,
  trainFuel = 52,
  trainAmmo = 53,
  trainTanks = 54,
  _____SHIPS__ = 70,
  boat = 71,
  cutter = 72,
  destroyer = 73,
  cruiser = 74,
  carrier = 75,
  ship = 76,
  _____STRUCTURES__ = 100,
  bridge = 101,
  refinery = 102,
  storage = 103,
  fuelTank = 104,
  factory = 105,
  airfield = 106,
  townAA = 107,
  headquaters = 108,
  coalMine = 109,
  ourBase = 110,
  num = 111,
};

ENG_ENUM_NAMES(eqType, {"_____PLANES__", 0}, {"fighter", 1}, {"hBomber", 4}, {"zBomber", 5}, {"zeppelin", 6},
               {"fighter_Grounded", 8}, {"bomber_Grounded", 9}, {"_____BALOONS__", 20}, {"baloon", 21},
               {"_____VEHICLES__", 30}, {"tank", 31}, {"static_aa", 32}, {"vehicle_aa", 33}, {"truck", 34},
               {"convoyAmmo", 35}, {"convoyFuel", 36}, {"convoyTanks", 37}, {"spotlight_AA", 38},
               {"longRangeArtillery", 39}, {"_____TRAINS__", 50}, {"train", 51}, {"trainFuel", 52}, {"trainAmmo", 53},
               {"trainTanks", 54}, {"_____SHIPS__", 70}, {"boat", 71}, {"cutter", 72}, {"destroyer", 73},
               {"cruiser", 74}, {"carrier", 75}, {"ship", 76}, {"_____STRUCTURES__", 100}, {"bridge", 101},
               {"refinery", 102}, {"storage", 103}, {"fuelTank", 104}, {"factory", 105}, {"airfield", 106},
               {"townAA", 107}, {"headquaters", 108}, {"coalMine", 109}, {"ourBase", 110}, {"num", 111});
