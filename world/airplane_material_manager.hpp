// AirplaneMaterialManager: paints the plane liveries and keeps the presets' materials.
//
// A livery (PlaneColorSetup) becomes one material: a copy of `baseMaterial` whose "_ColorTex"
// is a 512 x 512 render texture painted at run time. The base pass combines shape mask A
// ("_LowerMask"), shape mask B (the pass's source picture; none when texBid is 0 or less) and
// the record's colours ("_Colors") through `masksMaterial`; then the decal pictures of the
// first six decal slots are stamped at fixed places of the airframe's texture layout through
// `decalMaterial`. The places (decalNumPos, decalPosition) are in 1/1024 of the texture edge,
// y from the top edge; the plane generator lays the parts' texture coordinates out so each
// place lands on its slot's part (0 wings, 1 tail, 2 hull, 3 front, 4 left, 5 right).
//
// Presets are the templates "COLOR_PLANE/PColor_<id>" (a PlaneColorSetupGO each; a missing one
// falls back to preset 0). Their materials are built on first use and shared by every plane of
// every scene; custom liveries get a new, unshared material each time. Ids outside the caches
// (presets 0..511, masks 0..31, decals 1..127) are not drawn, whatever a save or a cloud copy
// holds. One manager lives for the whole run (the first scene that holds one keeps it).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/scene/reflect.hpp"
#include "world/plane_color_setup.hpp"

namespace eng {
class Material;
class RenderTexture;
class Texture;
class Texture2D;
}  // namespace eng

// The livery record of one preset template.
class PlaneColorSetupGO : public eng::Component {
  ENG_COMPONENT(PlaneColorSetupGO, eng::Component)
 public:
  PlaneColorSetup cSetup;
};

class AirplaneMaterialManager : public eng::Component {
  ENG_COMPONENT(AirplaneMaterialManager, eng::Component)
 public:
  static constexpr int kTextureSize = 512;  // the livery texture's edge
  static constexpr int kPresets = 512;      // preset ids 0 .. kPresets - 1
  static constexpr int kMasks = 32;         // mask ids 0 .. kMasks - 1
  static constexpr int kDecals = 128;       // decal ids 1 .. kDecals - 1 (0 is the fallback picture)
  static constexpr int kDrawnDecalSlots = 6;

  // Per decal slot: how many places, the first in decalPosition, the decal edge's divisor.
  struct DecalNumPos {
    int count;
    int first;
    int divisor;
  };
  // A decal place: centre in 1/1024 of the edge (y from the top), mirror flags (> 0 = yes).
  struct DecalPosition {
    float x;
    float y;
    int mirrorVertically;
    int mirrorHorizontally;
  };
  static const std::array<DecalNumPos, kDrawnDecalSlots> decalNumPos;
  static const std::array<DecalPosition, 11> decalPosition;

  // One decal stamp of a composition: the slot, the decal id, and the pixel rectangle (origin
  // top-left, y down; a negative size mirrors).
  struct DecalDraw {
    int slot;
    int decal;
    eng::Rect pixels;
  };
  // The stamps a record's decals make on a texture `edge` pixels wide, in drawing order. Empty
  // slots (id 0 or less) and slots past the sixth draw nothing; ids past the decal cache are
  // left out too.
  [[nodiscard]] static std::vector<DecalDraw> DecalDraws(const PlaneColorSetup& setup, int edge = kTextureSize);

  // ---- content fields ----
  std::shared_ptr<eng::Material> baseMaterial;   // every livery material is a copy of it
  std::shared_ptr<eng::Material> masksMaterial;  // the base pass
  std::shared_ptr<eng::Material> decalMaterial;  // the decal stamps

  // ---- caches, filled on first use ----
  std::vector<std::shared_ptr<eng::Material>> cacheMaterials = std::vector<std::shared_ptr<eng::Material>>(kPresets);
  std::vector<std::shared_ptr<eng::Texture>> maskA = std::vector<std::shared_ptr<eng::Texture>>(kMasks);
  std::vector<std::shared_ptr<eng::Texture>> maskB = std::vector<std::shared_ptr<eng::Texture>>(kMasks);
  std::vector<std::shared_ptr<eng::Texture>> maskD = std::vector<std::shared_ptr<eng::Texture>>(kDecals);

  static inline eng::Ref<AirplaneMaterialManager> instance;

  // The record of preset `id` (preset 0 when that template is missing), or null. In the partner
  // edition, a record with decals comes as a six-slot copy with the restricted decals replaced;
  // otherwise it is the template's own record, which stays unchanged.
  [[nodiscard]] static std::shared_ptr<const PlaneColorSetup> GetSetupByID(int id);
  // The shared material of preset `id`, built on first request; null for a negative id, an id
  // past the cache, or without a manager ("No instance of AirplaneMaterialManager").
  [[nodiscard]] static std::shared_ptr<eng::Material> Generate(int id);
  // A new, unshared material for `s`; null without a manager.
  [[nodiscard]] static std::shared_ptr<eng::Material> GenerateS(const PlaneColorSetup& s);

  [[nodiscard]] std::shared_ptr<eng::Material> GenerateInt(int id);
  // Paints `setup` into a new material; stored in the cache when 0 <= id < kPresets.
  [[nodiscard]] std::shared_ptr<eng::Material> GenerateIntS(const PlaneColorSetup& setup, int id);

  static void resetStatics() { instance = nullptr; }

  void awake() override;
  void onDestroy() override;

 private:
  // The cached picture of a cache slot, loaded from `path` on first use (null when missing).
  static const std::shared_ptr<eng::Texture>& cached(std::vector<std::shared_ptr<eng::Texture>>& cache, int id,
                                                     const std::string& path);
  std::shared_ptr<eng::Texture> decalTexture(int id);
  std::shared_ptr<eng::Texture2D> blank_;  // the source of a base pass without mask B
};
