#include "engine/scene/ref.hpp"

namespace eng {

HandleTable& HandleTable::instance() {
  // Never destroyed: game statics may hold templates (and with them engine objects) until the
  // very end of the process, after function-local statics are gone.
  static auto* table = new HandleTable();
  return *table;
}

HandleTable::Handle HandleTable::acquire(Object* object) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  entries_[slot].object = object;
  return {slot, entries_[slot].generation};
}

void HandleTable::release(Handle h) {
  if (h.slot == 0 || h.slot >= entries_.size()) return;
  Entry& e = entries_[h.slot];
  if (e.generation != h.generation) return;
  e.object = nullptr;
  ++e.generation;
  if (e.generation == 0) e.generation = 1;
  free_.push_back(h.slot);
}

}  // namespace eng
