// The layer table: which number each named layer has, and masks built from names.
//
// Code finds layers by name, except "Hull" (8) and "NoContact" (9), which the game also uses
// by number. Unnamed layers exist (0-31) but have an empty name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace eng {

inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerIgnoreRaycast = 2;
inline constexpr int kLayerHull = 8;
inline constexpr int kLayerNoContact = 9;
inline constexpr int kLayerGround = 10;
inline constexpr int kLayerMUI = 11;
inline constexpr int kLayerSky = 12;
inline constexpr int kLayerHangar = 13;
inline constexpr int kLayerWater = 14;

// A set of layers, one bit per layer.
struct LayerMask {
  std::uint32_t bits = 0;
  static constexpr LayerMask all() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  [[nodiscard]] constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
  constexpr LayerMask operator~() const { return {~bits}; }
  constexpr bool operator==(const LayerMask&) const = default;
};

// The layer number of a name (exact, case-sensitive as layer names are), or -1.
[[nodiscard]] int nameToLayer(std::string_view name);
// The name of a layer number, or "" for an unnamed one.
[[nodiscard]] std::string_view layerToName(int layer);
// The mask of the named layers; unknown names are ignored.
[[nodiscard]] LayerMask layerMask(std::initializer_list<std::string_view> names);

}  // namespace eng
