/*
 * Builds a mission's town once, in a timed task: the town type picks either one template set down
 * at a random yaw or a grid of blocks. SetSize has to run before Generate, because the grid is
 * laid out from size. GenerateTown places the blocks and stores a yaw for each; RotateBlocks
 * applies those yaws frames later through the parallel arrays parts and rotation, and a merge
 * message closes the sequence.
 */
#include "world/town_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/eq_type.hpp"
#include "missions/mission_generator.hpp"

// The area holds low x, low z, high x, high z in x, y, z, w, and its borders count as inside. A
// positive margin widens it, a negative one shrinks it: with x from -450 to 450 and a margin of
// 50, x = -500 still passes.
bool TownGenerator::InsideTown(eng::Vec3 p, float margin) {
  return p.x + margin >= area.x && p.x - margin <= area.z && p.z + margin >= area.y && p.z - margin <= area.w;
}

void TownGenerator::start() {
  if (generateOnStart) Generate();
}

void TownGenerator::SetSize(eng::Vec2 s) {
  // Once a size is given, start() no longer builds by itself; the caller has to follow with
  // Generate.
  generateOnStart = false;
  const eqType type = MissionGenerator::GetTownType();
  eng::log::info("TownType={}", eng::enumName(type));
  if (type == eqType::airfield) s = {2, 2};
  // The size comes from content: a value that is no number cannot place a rectangle.
  if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
    eng::log::warn("TownGenerator '{}': size ({}, {}) is not finite; (3, 3) is used", object().name(), s.x, s.y);
    s = {3, 3};
  }
  size = s;
  const eng::Vec3 p = transform().position();
  // 150 m is half a block's share of the rectangle: size (3, 3) at the origin gives -450 to 450 on
  // both axes.
  area = {p.x - 150 * s.x, p.z - 150 * s.y, p.x + 150 * s.x, p.z + 150 * s.y};
}

void TownGenerator::Generate() { startTask(generateTask(), "TownGenerate"); }

eng::Task TownGenerator::generateTask() {
  if (ready) co_return;
  factory = airfield = coalMine = camp = false;
  // Set before the first wait, so a second Generate returns at once even while the first is still
  // between frames.
  ready = true;
  switch (MissionGenerator::GetTownType()) {
    case eqType::_____PLANES__:
    case eqType::airfield:
      airfield = true;
      placeSingle(templateAirfield, "templateAirfield");
      break;
    case eqType::headquaters:
      camp = true;
      placeSingle(templateHQ, "templateHQ");
      break;
    case eqType::coalMine:
      coalMine = true;
      placeSingle(templateCoalMine, "templateCoalMine");
      break;
    default:
      // Must be set before the call, since GenerateTown reads it to decide whether one side block
      // becomes the objective.
      factory = true;
      GenerateTown();
      break;
  }
  co_await eng::NextFrame{};
  co_await eng::NextFrame{};
  // The turns come two frames after placement and the message four frames after them, so its
  // receiver finds the blocks already turned.
  RotateBlocks();
  for (int i = 0; i < 4; ++i) co_await eng::NextFrame{};
  eng::sendMessage(object(), "MergeMeshNow");
}

void TownGenerator::placeSingle(const TemplateList& list, const char* listName) {
  eng::Random& rnd = eng::Random::global();
  if (list.empty()) {
    eng::log::error("TownGenerator '{}': {} is empty; no town is placed", object().name(), listName);
    return;
  }
  const auto& tpl = list[static_cast<std::size_t>(rnd.rangeExclusive(0, static_cast<int>(list.size())))];
  if (!tpl) {
    eng::log::error("TownGenerator '{}': an entry of {} is empty; no town is placed", object().name(), listName);
    return;
  }
  const eng::Vec3 pos = transform().position();
  const eng::Quat rot = transform().rotation();
  eng::SceneObject* o = object().world()->instantiate(*tpl, &pos, &rot);
  // The random yaw of 0 to 359 whole degrees is added about the world's vertical, on top of the
  // town's own rotation.
  o->transform().rotate(eng::Vec3{0, 1, 0}, static_cast<float>(rnd.rangeInclusive(0, 359)), eng::Space::World);
}

void TownGenerator::GenerateTown() {
  eng::Random& rnd = eng::Random::global();
  const eqType T = MissionGenerator::GetTownType();
  const eParty P = MissionGenerator::GetTownParty();
  int b = rnd.rangeInclusive(0, 9);
  // Whole blocks only: a fractional or absurd size from content is read as its whole part,
  // within what a 16 km world can hold.
  const auto axis = [](float v) { return std::clamp(eng::truncToInt(v), 0, 64); };
  const int s0x = axis(size.x), s0y = axis(size.y);
  int sx = s0x, sy = s0y;
  // A (1, 2) town is laid out as (2, 1), and (2, 1) is kept; every other size is raised to at
  // least 3 per side, so (2, 5) becomes (3, 5) and (0, 0) becomes (3, 3).
  if (sx == 1 && sy == 2) {
    sx = 2;
    sy = 1;
  } else if (!(sx == 2 && sy == 1)) {
    sx = std::max(sx, 3);
    sy = std::max(sy, 3);
  }
  size = {static_cast<float>(sx), static_cast<float>(sy)};
  const auto cells = static_cast<std::size_t>(sx) * static_cast<std::size_t>(sy);
  parts.assign(cells, nullptr);
  rotation.assign(cells, 0);
  placed = 0;

  // Counts down over the side cells; the one that brings it to 0 is the objective. In a 3 x 3 town
  // N = 9 - 4 - 1 = 4, and a draw of 2.7 gives k = 3, the third side cell in loop order. Smaller
  // grids keep 1, the first cell.
  int k = 1;
  if (factory && sx > 2 && sy > 2) {
    const int N = sx * sy - 4 - (sx - 2) * (sy - 2);
    k = eng::truncToInt(1 + rnd.uniform(0, static_cast<float>(N)));
  }
  const eng::Vec3 p = transform().position();
  const auto bs = static_cast<float>(blockSize);
  const eng::Vec3 first{p.x - static_cast<float>(s0x - 1) * 0.5f * bs, p.y,
                        p.z - static_cast<float>(s0y - 1) * 0.5f * bs};
  // Corners are left out only when both sides exceed 1; in a 2 x 1 town each cell is a corner and
  // nothing would be placed.
  const bool skipCorners = sx > 1 && sy > 1;
  const int li = sx - 1, lj = sy - 1;
  for (int i = 0; i < sx; ++i) {
    for (int j = 0; j < sy; ++j) {
      const bool corner = (i == 0 || i == li) && (j == 0 || j == lj);
      if (skipCorners && corner) continue;
      const bool edge = i == 0 || i == li || j == 0 || j == lj;
      // Remains the choice only for cells at least two steps from every border: a 5 x 5 town has
      // one, at (2, 2), and a 3 x 3 town has none.
      const TemplateList* list = &templateHi;
      const char* listName = "templateHi";
      bool objective = false;
      if (edge) {
        list = &templateSide;
        listName = "templateSide";
        if (--k == 0 && factory) {
          objective = true;
          switch (T) {
            case eqType::refinery: list = &templateRefinery, listName = "templateRefinery"; break;
            case eqType::storage: list = &templateStorage, listName = "templateStorage"; break;
            case eqType::fuelTank: list = &templateFuelTank, listName = "templateFuelTank"; break;
            case eqType::factory: list = &templateFactory, listName = "templateFactory"; break;
            case eqType::townAA: list = &templateTownAA, listName = "templateTownAA"; break;
            case eqType::headquaters: list = &templateHQ, listName = "templateHQ"; break;
            // A type without a list of its own keeps templateSide, yet the block still counts as
            // the objective.
            default: break;
          }
        }
      } else if (i == 1 || i == li - 1 || j == 1 || j == lj - 1) {
        list = &templateLo;
        listName = "templateLo";
      }
      if (list->empty() || !(*list)[static_cast<std::size_t>(b) % list->size()]) {
        eng::log::error("TownGenerator '{}': {} has no template for cell ({}, {}); the cell stays empty",
                        object().name(), listName, i, j);
        continue;
      }
      const auto& tpl = (*list)[static_cast<std::size_t>(b) % list->size()];
      const eng::Vec3 centre{first.x + static_cast<float>(i) * bs, p.y, first.z + static_cast<float>(j) * bs};
      // The objective is instantiated without a parent, the other blocks under the town's
      // transform; RotateBlocks reaches both kinds through parts.
      eng::SceneObject* block =
          object().world()->instantiate(*tpl, &centre, nullptr, objective ? nullptr : &transform());
      block->setActive(true);
      parts[static_cast<std::size_t>(placed)] = block;
      // Stepping by 1 or 2 varies consecutive picks: in a list of 4, b = 7 takes entry 3 and the
      // next b, 8 or 9, takes entry 0 or 1.
      b += rnd.rangeInclusive(1, 2);
      int yaw = 0;
      // The x sides are tested first, so the cells of a 2 x 1 town get 180 and 0. Inner cells take
      // a random quarter turn.
      if (i == 0)
        yaw = 180;
      else if (i == li)
        yaw = 0;
      else if (j == 0)
        yaw = 90;
      else if (j == lj)
        yaw = 270;
      else
        yaw = 90 * rnd.rangeInclusive(0, 3);
      // Indexed by blocks placed, not by cell, so skipped cells leave no gaps: a full 3 x 3 town
      // fills 5 of 9 entries and the rest stay null.
      rotation[static_cast<std::size_t>(placed)] = yaw;
      ++placed;
      if (P == eParty::friend_ && T != eqType::_____PLANES__)
        for (eng::Transform* c : block->transform().children()) eng::sendMessage(c->object(), "ResetPartyIfEnemy");
    }
  }
}

// Each turn is relative to the block's current rotation, so a second call would add the yaw again;
// the ready flag keeps the task to one pass.
void TownGenerator::RotateBlocks() {
  for (std::size_t n = 0; n < parts.size() && n < rotation.size(); ++n) {
    eng::SceneObject* block = parts[n].get();
    if (block && rotation[n] != 0)
      block->transform().rotate(eng::Vec3{0, 1, 0}, static_cast<float>(rotation[n]), eng::Space::Self);
  }
}

ENG_REFLECT(TownGenerator) {
  t.field("generateOnStart", &TownGenerator::generateOnStart);
  t.field("size", &TownGenerator::size);
  t.field("blockSize", &TownGenerator::blockSize);
  t.field("templateHi", &TownGenerator::templateHi);
  t.field("templateLo", &TownGenerator::templateLo);
  t.field("templateSide", &TownGenerator::templateSide);
  t.field("templateFactory", &TownGenerator::templateFactory);
  t.field("templateAirfield", &TownGenerator::templateAirfield);
  t.field("templateStorage", &TownGenerator::templateStorage);
  t.field("templateFuelTank", &TownGenerator::templateFuelTank);
  t.field("templateHQ", &TownGenerator::templateHQ);
  t.field("templateRefinery", &TownGenerator::templateRefinery);
  t.field("templateCoalMine", &TownGenerator::templateCoalMine);
  t.field("templateTownAA", &TownGenerator::templateTownAA);
  t.message("SetSize", &TownGenerator::SetSize);
  t.message("Generate", &TownGenerator::Generate);
}
