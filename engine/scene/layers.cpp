/*
 * Translates between layer names and numbers through one compile-time table indexed by layer
 * number, and combines named layers into masks.
 */
#include "engine/scene/layers.hpp"

#include <array>

namespace eng {
namespace {
constexpr std::array<std::string_view, 32> kNames = [] {
  std::array<std::string_view, 32> n{};
  n[kLayerDefault] = "Default";
  n[kLayerIgnoreRaycast] = "IgnoreRaycast";
  n[kLayerHull] = "Hull";
  n[kLayerNoContact] = "NoContact";
  n[kLayerGround] = "Ground";
  n[kLayerMUI] = "MUI";
  n[kLayerSky] = "Sky";
  n[kLayerHangar] = "Hangar";
  n[kLayerWater] = "Water";
  return n;
}();
}  // namespace

int nameToLayer(std::string_view name) {
  // Unnamed slots hold empty names, so without this check "" would match layer 1, the first gap.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

std::string_view layerToName(int layer) { return layer >= 0 && layer < 32 ? kNames[layer] : std::string_view{}; }

LayerMask layerMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  // An unknown name gives -1, which LayerMask::of turns into no bits; "Hull" and "Ground" give
  // 0x100 | 0x400 = 0x500.
  for (auto n : names) m = m | LayerMask::of(nameToLayer(n));
  return m;
}

}  // namespace eng
