// Projectile kinds: what a gun, a bomb bay, a rocket bay or a torpedo bay releases.
//
// The numbers name the projectile templates ("MISSILES/Missile_<kind + 1>") and appear in
// plane templates, so they never change. Content may write a kind by its member name.
#pragma once

#include "engine/scene/reflect.hpp"

enum class eMissile : int {
  gun_double_wide = 0,
  gun_single = 1,
  bombMed = 2,
  rocket = 3,
  torpedo = 4,
  gun_double_close = 5,
  tank = 6,
  cannon20mm_double_close = 7,
  cannon20mm_quadruple = 8,
  cannon20mm_double = 9,
  gun_double_med = 10,
  gun_quadruple = 11,
  bombSmall = 12,
  invisibleBomb = 13,
  bombBig = 14,
  bombHuge = 15,
  cannon37mm_double = 16,
  cannon20mm_single = 17,
  gun_6_boufighter = 18,
  gun_double_wide2 = 19,
  gun_4_close = 20,
  gun_4_2x2 = 21,
  cannon30mm_quadruple_close = 22,
  cannon20mm_quadruple_close = 23,
  cannon20mm_quadruple_close2 = 24,
  cannon20mm_triple_close = 25,
  gun_6 = 26,
  gun_quadruple2 = 27,
  gun_quadruple3 = 28,
  cannon37mm_single = 29,
  gun_6_2x3 = 30,
  gun_8_2x4 = 31,
  gun_6_special_F4F = 32,
  gun_4_2x2b = 33,
  bomb_kamikaze = 34,
  num = 35,
};

ENG_ENUM_NAMES(eMissile, {"gun_double_wide", 0}, {"gun_single", 1}, {"bombMed", 2}, {"rocket", 3}, {"torpedo", 4},
               {"gun_double_close", 5}, {"tank", 6}, {"cannon20mm_double_close", 7}, {"cannon20mm_quadruple", 8},
               {"cannon20mm_double", 9}, {"gun_double_med", 10}, {"gun_quadruple", 11}, {"bombSmall", 12},
               {"invisibleBomb", 13}, {"bombBig", 14}, {"bombHuge", 15}, {"cannon37mm_double", 16},
               {"cannon20mm_single", 17}, {"gun_6_boufighter", 18}, {"gun_double_wide2", 19}, {"gun_4_close", 20},
               {"gun_4_2x2", 21}, {"cannon30mm_quadruple_close", 22}, {"cannon20mm_quadruple_close", 23},
               {"cannon20mm_quadruple_close2", 24}, {"cannon20mm_triple_close", 25}, {"gun_6", 26},
               {"gun_quadruple2", 27}, {"gun_quadruple3", 28}, {"cannon37mm_single", 29}, {"gun_6_2x3", 30},
               {"gun_8_2x4", 31}, {"gun_6_special_F4F", 32}, {"gun_4_2x2b", 33}, {"bomb_kamikaze", 34});
