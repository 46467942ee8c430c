/*
 * Hands out the home base templates of the player's nation from one kept component. awake() claims
 * the static instance, both getters read through it with the same bounds-checked lookup, and
 * onDestroy() gives it up.
 */
#include "missions/base_location.hpp"

#include <cstddef>

#include "core/player.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"

namespace {

std::shared_ptr<eng::Template> entryOfPlayerNation(const std::vector<std::shared_ptr<eng::Template>>& list) {
  const int n = static_cast<int>(Player::nation);
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(n)];
}

}  // namespace

void BaseLocation::awake() { eng::claimKeptInstance(instance, *this); }

void BaseLocation::onDestroy() {
  // A surplus copy is destroyed while the first still serves, so only the holder may clear the
  // instance.
  if (instance.get() == this) instance = nullptr;
}

std::shared_ptr<eng::Template> BaseLocation::GetForestTemplate() {
  const BaseLocation* b = instance.get();
  return b ? entryOfPlayerNation(b->forestTemplate) : nullptr;
}

std::shared_ptr<eng::Template> BaseLocation::GetBaseLocationTemplate() {
  const BaseLocation* b = instance.get();
  return b ? entryOfPlayerNation(b->locationTemplate) : nullptr;
}

ENG_REFLECT(BaseLocation) {
  t.field("forestTemplate", &BaseLocation::forestTemplate);
  t.field("locationTemplate", &BaseLocation::locationTemplate);
}
