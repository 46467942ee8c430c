/*
 * Add fills the slots of a table made on first use, in call order; Apply compares each slot's
 * index with the owned count.
 */
#include "core/b_array.hpp"

bool BArray::Add(eng::SceneObject* o) {
  if (num >= kCapacity) return false;
  if (!data) data = std::make_unique<std::array<eng::Ref<eng::SceneObject>, kCapacity>>();
  (*data)[static_cast<std::size_t>(num)] = o;
  ++num;
  return true;
}

void BArray::Apply() const {
  if (!data) return;
  const int owned = Player::GetBuildingsCount(type);
  for (int i = 0; i < num; ++i)
    if (eng::SceneObject* o = (*data)[static_cast<std::size_t>(i)].get()) o->setActive(i < owned);
}
