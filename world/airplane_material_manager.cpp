/*
 * Paints airplane liveries into textures at run time. A preset id is answered from the material
 * cache or leads to a record loaded from content, while a caller's own setup goes straight to
 * painting. Painting blends two masks with the livery's colours into a render target, draws the
 * decals over them and returns a copy of the base material that shows the result. Mask and decal
 * pictures are loaded on first use and kept. The static entry points need a live instance whose
 * awake has run, since painting uses the materials and the blank texture made there.
 */
#include "world/airplane_material_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"

// A preset's record in content: {"texAid": 1, "texBid": 0, "decals": [ids], "colors": [colours]};
// "decals" and "colors" may be left out (no array). A preset whose record does not read keeps
// the empty record, and the content check names the field.
template <>
struct eng::FieldCodec<PlaneColorSetup> {
  static bool read(const Json& j, PlaneColorSetup& v, LoadContext& ctx) {
    if (!j.is_object()) return false;
    // Filled on the side and moved into v only at the end, so a record that fails halfway leaves v
    // as it was.
    PlaneColorSetup out;
    for (const auto& [key, value] : j.items()) {
      if (key == "texAid") {
        if (!FieldCodec<int>::read(value, out.texAid, ctx)) return false;
      } else if (key == "texBid") {
        if (!FieldCodec<int>::read(value, out.texBid, ctx)) return false;
      } else if (key == "decals") {
        std::vector<int> ids;
        if (!FieldCodec<std::vector<int>>::read(value, ids, ctx)) return false;
        // Makes the list present even when the array is empty, which keeps it distinct from a
        // record without "decals".
        out.decals.emplace();
        for (int id : ids) out.decals->push_back(Decal{id});
      } else if (key == "colors") {
        std::vector<Color> colors;
        if (!FieldCodec<std::vector<Color>>::read(value, colors, ctx)) return false;
        out.colors = std::move(colors);
      } else if (key != "comment") {
        // An unknown key fails the whole record, so a misspelt name is not silently dropped;
        // "comment" is the one key that is skipped.
        return false;
      }
    }
    v = std::move(out);
    return true;
  }
  static void copy(PlaneColorSetup& dst, const PlaneColorSetup& src, const CopyContext&) { dst = src; }
};

ENG_REFLECT(PlaneColorSetupGO) { t.field("cSetup", &PlaneColorSetupGO::cSetup); }
ENG_REFLECT(AirplaneMaterialManager) {
  t.field("baseMaterial", &AirplaneMaterialManager::baseMaterial);
  t.field("masksMaterial", &AirplaneMaterialManager::masksMaterial);
  t.field("decalMaterial", &AirplaneMaterialManager::decalMaterial);
}

namespace {

// The mask shader's colour array: records with fewer colours are padded, so a pass never
// sees the colours of the livery painted before it.
constexpr std::size_t kShaderColors = 8;
const eng::Color kUnpaintedColor{0.5f, 0.5f, 0.5f, 1.0f};

std::string presetPath(int id) { return "COLOR_PLANE/PColor_" + std::to_string(id); }

}  // namespace

// Each entry holds the number of copies, the first index into decalPosition and the divisor that
// gives the size. Slot 0 is drawn at positions 0 to 2, each an eighth of the texture's edge wide.
// First plus count must stay within the 11 positions, because DecalDraws does not check it.
const std::array<AirplaneMaterialManager::DecalNumPos, AirplaneMaterialManager::kDrawnDecalSlots>
    AirplaneMaterialManager::decalNumPos = {{{3, 0, 8}, {1, 3, 9}, {2, 5, 9}, {2, 7, 7}, {1, 9, 8}, {1, 10, 8}}};

// Centres on a grid of 1024 units, whatever the real texture size, followed by two mirror flags.
const std::array<AirplaneMaterialManager::DecalPosition, 11> AirplaneMaterialManager::decalPosition = {{
    {155, 128, 0, 0},
    {868, 128, 0, 0},
    {864, 926, 0, 0},
    {606, 712, 0, 0},
    {606, 712, 0, 0},  // repeats entry 3; no slot reaches it
    {448, 333, 1, 0},
    {448, 560, 0, 0},
    {910, 794, 1, 0},
    {900, 950, 0, 0},
    {580, 333, 1, 1},
    {580, 560, 0, 0},
}};

std::vector<AirplaneMaterialManager::DecalDraw> AirplaneMaterialManager::DecalDraws(const PlaneColorSetup& setup,
                                                                                    int edge) {
  std::vector<DecalDraw> out;
  if (!setup.decals) return out;
  const auto w = static_cast<float>(edge);
  // Decals beyond the drawn slots are ignored, and a shorter list leaves the remaining slots
  // empty.
  const std::size_t slots = std::min<std::size_t>(setup.decals->size(), kDrawnDecalSlots);
  for (std::size_t i = 0; i < slots; ++i) {
    const int d = (*setup.decals)[i].id;
    // Skipping leaves i tied to the slot, so an empty entry does not shift the later decals to
    // other places.
    if (d <= 0 || d >= kDecals) continue;
    const DecalNumPos& np = decalNumPos[i];
    const float t = w / static_cast<float>(np.divisor);
    for (int j = 0; j < np.count; ++j) {
      const DecalPosition& p = decalPosition[static_cast<std::size_t>(np.first) + static_cast<std::size_t>(j)];
      // Converts a centre to a corner: at edge 1024, slot 0 has t = 128 and its first copy starts
      // at (91, 64). At edge 512 the same copy is 64 wide and starts at (45.5, 32).
      eng::Rect r(p.x * w / 1024.0f - t / 2, p.y * w / 1024.0f - t / 2, t, t);
      if (p.mirrorHorizontally > 0) {
        // Starting at the far edge with a negative size covers the same square with the picture
        // flipped. Slot 4 at edge 1024 goes from x = 516, width 128 to x = 644, width -128.
        r.x += t;
        r.width = -t;
      }
      if (p.mirrorVertically > 0) {
        r.y += t;
        r.height = -t;
      }
      out.push_back({static_cast<int>(i), d, r});
    }
  }
  return out;
}

std::shared_ptr<const PlaneColorSetup> AirplaneMaterialManager::GetSetupByID(int id) {
  eng::Resources& res = eng::Resources::current();
  std::shared_ptr<eng::Template> tpl;
  // Preset 0 stands in when the requested template is absent or does not load; when neither is
  // available the result is null.
  for (const std::string& path : {presetPath(id), presetPath(0)}) {
    if (res.exists<eng::Template>(path)) tpl = res.load<eng::Template>(path);
    if (tpl) break;
  }
  const PlaneColorSetupGO* go = tpl && !tpl->isScene() ? tpl->getComponent<PlaneColorSetupGO>() : nullptr;
  if (!go) return nullptr;
  // The record lives as long as its template; the pointer keeps the template.
  std::shared_ptr<const PlaneColorSetup> own(tpl, &go->cSetup);
  if (!Platform::quarnel() || !own->decals) return own;
  // The record belongs to the shared template, so the decal ids are swapped in a copy. Each id is
  // looked up once, and a replacement is not swapped again.
  auto copy = std::make_shared<PlaneColorSetup>();
  copy->CopyFrom(*own);
  const auto& swap = PlaneColorSetup::restrictedDecalsQuarnel();
  for (Decal& d : *copy->decals)
    if (auto it = swap.find(d.id); it != swap.end()) d.id = it->second;
  return copy;
}

std::shared_ptr<eng::Material> AirplaneMaterialManager::Generate(int id) {
  AirplaneMaterialManager* m = instance.get();
  if (!m) {
    eng::log::error("No instance of AirplaneMaterialManager");
    return nullptr;
  }
  return m->GenerateInt(id);
}

std::shared_ptr<eng::Material> AirplaneMaterialManager::GenerateS(const PlaneColorSetup& s) {
  AirplaneMaterialManager* m = instance.get();
  if (!m) {
    eng::log::error("No instance of AirplaneMaterialManager");
    return nullptr;
  }
  // The id -1 keeps the result out of the cache, so every call paints a new texture and material.
  return m->GenerateIntS(s, -1);
}

std::shared_ptr<eng::Material> AirplaneMaterialManager::GenerateInt(int id) {
  if (id < 0) return nullptr;
  if (id >= kPresets) {
    // The key contains the id, so each wrong id is reported once; the missing-preset warning below
    // uses one key for all ids.
    eng::log::warnOnce("AirplaneMaterialManager.preset:" + std::to_string(id),
                       "AirplaneMaterialManager: no livery preset {} (presets run from 0 to {})", id, kPresets - 1);
    return nullptr;
  }
  // Everyone who asks for the same preset gets the same material object, so a change made to it
  // shows wherever it is used.
  if (const auto& cached = cacheMaterials[static_cast<std::size_t>(id)]) return cached;
  const std::shared_ptr<const PlaneColorSetup> setup = GetSetupByID(id);
  if (!setup) {
    eng::log::warnOnce("AirplaneMaterialManager.missing",
                       "AirplaneMaterialManager: no livery preset {} and no preset 0", id);
    return nullptr;
  }
  // Cached under the requested id even when the record came from preset 0, so the fallback is
  // painted once per id.
  return GenerateIntS(*setup, id);
}

// The caller must have checked the id against the cache size. A picture that does not exist leaves
// the slot null and is looked for again on the next call.
const std::shared_ptr<eng::Texture>& AirplaneMaterialManager::cached(std::vector<std::shared_ptr<eng::Texture>>& cache,
                                                                     int id, const std::string& path) {
  std::shared_ptr<eng::Texture>& slot = cache[static_cast<std::size_t>(id)];
  if (!slot) {
    eng::Resources& res = eng::Resources::current();
    if (res.exists<eng::Texture2D>(path)) slot = res.load<eng::Texture2D>(path);
  }
  return slot;
}

std::shared_ptr<eng::Texture> AirplaneMaterialManager::decalTexture(int id) {
  // Id 0 means no decal; its picture serves only as the fallback below.
  if (id <= 0 || id >= kDecals) return nullptr;
  std::shared_ptr<eng::Texture>& slot = maskD[static_cast<std::size_t>(id)];
  if (slot) return slot;
  eng::Resources& res = eng::Resources::current();
  const std::string path = "PLANE_TEXTURES/PlaneDecal_" + std::to_string(id);
  if (res.exists<eng::Texture2D>(path)) {
    slot = res.load<eng::Texture2D>(path);
  } else if (res.exists<eng::Texture2D>("PLANE_TEXTURES/PlaneDecal_0")) {
    // The fallback picture, kept under the missing id so it is looked for once.
    slot = res.load<eng::Texture2D>("PLANE_TEXTURES/PlaneDecal_0");
  }
  return slot;
}

std::shared_ptr<eng::Material> AirplaneMaterialManager::GenerateIntS(const PlaneColorSetup& setup, int id) {
  const int w = kTextureSize;
  std::shared_ptr<eng::Texture> lower;
  if (setup.texAid >= 0 && setup.texAid < kMasks)
    lower = cached(maskA, setup.texAid, "PLANE_TEXTURES/PlaneMapA_" + std::to_string(setup.texAid));
  std::shared_ptr<eng::Texture> upper;
  // Unlike mask A, where 0 is a real picture, 0 here means no upper mask, and the blank texture
  // takes its place in the blit.
  if (setup.texBid > 0 && setup.texBid < kMasks)
    upper = cached(maskB, setup.texBid, "PLANE_TEXTURES/PlaneMapB_" + std::to_string(setup.texBid));

  // A copy per livery, because setting _ColorTex on the base material itself would make all
  // liveries share one texture.
  auto material = std::make_shared<eng::Material>(*baseMaterial);
  material->name = baseMaterial->name + "_" + std::to_string(id);

  auto target = std::make_shared<eng::RenderTexture>(w, w, false);
  target->name = material->name;
  target->filter = eng::FilterMode::Bilinear;
  target->wrap = eng::WrapMode::Repeat;
  // Remembered and put back at the end, so that a caller in the middle of its own drawing keeps
  // its target.
  eng::RenderTexture* previous = eng::Graphics::renderTarget();
  eng::Graphics::setRenderTarget(target.get());

  std::vector<eng::Color> colors = setup.colors.value_or(std::vector<eng::Color>{});
  // A record with three colours gets five greys appended; one with more than eight is passed on at
  // full length.
  if (colors.size() < kShaderColors) colors.resize(kShaderColors, kUnpaintedColor);
  // masksMaterial is shared by all passes, so the mask is set even when null; otherwise the
  // previous livery's mask would remain.
  masksMaterial->setTexture("_LowerMask", lower);
  masksMaterial->setColorArray("_Colors", std::move(colors));
  eng::Graphics::blit(upper ? *upper : *blank_, target.get(), masksMaterial.get());

  // Drawn after the blit, which fills the target, and in slot order, so a later slot covers an
  // earlier one where they overlap.
  for (const DecalDraw& d : DecalDraws(setup, w))
    if (const std::shared_ptr<eng::Texture> picture = decalTexture(d.decal))
      eng::Graphics::drawTexture(d.pixels, *picture, decalMaterial.get());

  material->setTexture("_ColorTex", target);
  // The range test keeps -1 from being used as an index.
  if (id >= 0 && id < kPresets) cacheMaterials[static_cast<std::size_t>(id)] = material;
  eng::Graphics::setRenderTarget(previous);
  return material;
}

void AirplaneMaterialManager::awake() {
  // An instance that does not get the claim leaves here, before it creates any materials.
  if (!eng::claimKeptInstance(instance, *this)) return;
  // A scene that names no materials still paints with the livery shaders.
  if (!baseMaterial) baseMaterial = std::make_shared<eng::Material>("Planes/Livery");
  if (!masksMaterial) masksMaterial = std::make_shared<eng::Material>("Planes/LiveryMasks");
  if (!decalMaterial) decalMaterial = std::make_shared<eng::Material>("Planes/LiveryDecal");
  // The name is the prefix of every generated material, for example "Livery_3" for preset 3.
  if (baseMaterial->name.empty()) baseMaterial->name = "Livery";
  // Transparent: a pass without mask B leaves the mask A colours as they are.
  blank_ = std::make_shared<eng::Texture2D>(1, 1);
}

void AirplaneMaterialManager::onDestroy() {
  // Only the registered instance clears the pointer; a surplus one being destroyed must leave it
  // alone.
  if (instance.get() == this) instance = nullptr;
}
