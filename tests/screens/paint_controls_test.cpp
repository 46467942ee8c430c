// The hangar's paint window, on the content's own window (UI/Paint) over a career with one owned
// plane whose model wears its livery through ChangeMaterial: the choices each slot offers and
// what clicking them writes into the plane's own record, the row's layout, the preset buttons,
// locked and partner-edition choices, the palette's brightness, and the career store after a
// click.
#include "screens/paint_controls.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/save_wrapper.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "screens/player_planes.hpp"
#include "tests/core/career_fixture.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "world/airplane_material_manager.hpp"
#include "world/change_material.hpp"
#include "world/plane_color_setup.hpp"

namespace {

// The window's part under a hangar view, the livery manager and the interface camera.
constexpr const char* kScene = R"({"include": ["UI/Paint"], "objects": [
  {"id": 9700, "name": "AirplaneMaterialManager", "components": [{"type": "AirplaneMaterialManager",
     "baseMaterial": "COLOR_PLANE/Materials/LiveryBase", "masksMaterial": "COLOR_PLANE/Materials/LiveryMasks",
     "decalMaterial": "COLOR_PLANE/Materials/LiveryDecal"}]},
  {"id": 100, "name": "MUI_Camera", "layer": "MUI", "position": [0, -2000, 0], "components": [{"type": "Camera",
     "orthographic": true, "orthographicSize": 5, "nearClip": 0.3, "farClip": 100, "depth": 10,
     "clearFlags": "Depth", "cullingMask": ["MUI"]}]},
  {"id": 300, "name": "HangarView", "parent": 100, "layer": "MUI", "position": [0, 0, 10]}]})";

// Follows a click in the paint window from the choice button through the plane's record to the
// model's material and the saved career. A test calls open() first, because it fills pp, model,
// change and list; pickSlot() then builds the row of choices and click() presses one. The screens
// and the career keep static state that lasts longer than the engine, so tests that loop over
// cases reset it and call open() again for each case.
class PaintTest : public careertest::CareerTest {
 protected:
  // Preset 300 lists eight decals ending in 9, while the saved forms expected below hold six, so a
  // copy that is not cut to six shows up at once. Its two colours let a click on a higher colour
  // slot prove that the record grows.
  PaintTest() {
    SaveWrapper::resetStatics();
    resetPaintStatics();
    e.resources().registerMemory("Scenes/PaintTest.scene.json", kScene);
    e.resources().registerMemory("COLOR_PLANE/PColor_300.tpl.json", R"({"objects": [{"id": 1, "name": "PColor_300",
      "components": [{"type": "PlaneColorSetupGO", "cSetup": {"texAid": 1, "texBid": 2,
        "decals": [3, 0, 0, 0, 0, 0, 0, 9], "colors": [[0.1, 0.2, 0.3, 1], [0.4, 0.5, 0.6, 1]]}}]}]})");
  }
  // The profile is put back as well, since the partner edition test changes it for the whole
  // process and later tests would inherit it.
  ~PaintTest() override {
    resetPaintStatics();
    SaveWrapper::resetStatics();
    Platform::useProfile(PlatformProfile::phoneStore());
  }

  static void resetPaintStatics() {
    PlayerPlanes::resetStatics();
    AirplaneMaterialManager::resetStatics();
    PaintDecalList::resetStatics();
    ColorTypePick::resetStatics();
    ColorsList::resetStatics();
  }

  // An en career whose first owned plane stands in the hangar on preset `preset`, and the paint
  // window open.
  void open(int preset = 52) {
    newCareer(eNation::en, true);
    ASSERT_TRUE(e.loadSceneNow("PaintTest"));
    e.stepFrames(1);
    pp = Player::GetPlayerPlane(0);
    ASSERT_TRUE(pp);
    // With a preset id set and no own record, the plane wears the preset, and colorSetup stays
    // empty until a click creates it. Tests rely on that to tell a painted plane from an untouched
    // one.
    pp->colorID = preset;
    pp->colorSetup.reset();
    // The hangar's statics are filled by hand with the owned plane and, below, its model, so the
    // window has something to paint without a hangar in the scene.
    PlayerPlanes::playerPlane = pp;
    model = e.world().createObject("HangarPlane");
    auto* c = model->addComponent<ChangeMaterial>();
    c->nation = eNation::en;
    eng::SceneObject* body = e.world().createObject("fuselage");
    body->transform().setParent(&model->transform());
    c->renderers.emplace_back(body->addComponent<eng::MeshRenderer>());
    change = c;
    PlayerPlanes::currentPlane = model;
    eng::sendMessage(*model, "SetColorID", preset);
    find("PaintWindow")->setActive(true);
    e.stepFrames(1);
    list = PaintDecalList::instance.get();
    ASSERT_TRUE(list);
  }

  // Returns the first object of that name in the world's order, or null. The walk cannot stop
  // early, so the check on found keeps later namesakes from replacing it.
  eng::SceneObject* find(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  void click(eng::SceneObject* o) {
    ASSERT_TRUE(o);
    eng::sendMessage(*o, "Click", {}, eng::Receiver::Required);
  }
  void pickSlot(int slot) { click(find("Slot_" + std::to_string(slot))); }
  // The expectation reports the index and the row's size, then at() throws on a bad index instead
  // of reading past the end.
  ColorButton& choice(std::size_t i) {
    EXPECT_LT(i, list->buttons.size());
    return *list->buttons.at(i)->getComponent<ColorButton>();
  }
  // The picture the choice's renderer in use shows.
  static std::shared_ptr<eng::Texture> picture(const ColorButton& b) {
    // The member color refers to whichever of the choice's colour, mask or decal renderers is in
    // use, so one helper serves all three kinds. No renderer or no material gives null.
    const eng::Renderer* r = b.color.get();
    if (!r || r->sharedMaterials().empty()) return nullptr;
    return r->sharedMaterials().front()->mainTexture();
  }
  // Null while the plane wears a plain preset. This is a reference to the model's own pointer, so
  // a test that compares before and after must copy it first.
  const std::shared_ptr<eng::Material>& worn() const { return change->customMaterial(); }
  static std::string stored() { return SaveWrapper::GetString(Player::GetSaveKey()); }

  PlayerPlanePtr pp;
  eng::SceneObject* model = nullptr;
  ChangeMaterial* change = nullptr;
  PaintDecalList* list = nullptr;
};

// Each slot's choices, what the renderer in use shows, and what clicking choice `click` writes.
TEST_F(PaintTest, EachSlotOffersItsChoicesAndAClickWritesThatSlot) {
  enum class Shows { colour, mask, decal };
  const struct Case {
    // Slot 6 is mask A, slot 7 is mask B, and decals start at slot 8, so slot 13 is decal 5. The
    // colour slots used in these tests have lower numbers.
    int slot;
    std::string list;  // replaces the slot's list in the window ("" keeps the palette)
    std::vector<std::string> pictures;
    Shows shows;
    std::size_t click;
    // The order is texAid, texBid, the decal count and ids, then the colour count and colours in
    // hex. In the first case slot 3 needs four colours: the preset's two, a grey 7F7F7FFF filling
    // the skipped slot 2, and the clicked colour last.
    std::string want;  // the record's text form after the click
  } cases[] = {
      // Colour slot 3 from the twenty palette colours; the record grows from two colours.
      {3, "", {}, Shows::colour, 0, "1,2,6,3,0,0,0,0,0,4,19334CFF,667F99FF,7F7F7FFF,D81919{A},"},
      // Mask B: entry 0's ids as mask B pictures; the click sets texBid.
      {7,
       "1,4",
       {"PLANE_TEXTURES/PlaneMapB_1", "PLANE_TEXTURES/PlaneMapB_4"},
       Shows::mask,
       1,
       "1,4,6,3,0,0,0,0,0,2,19334CFF,667F99FF,"},
      // Mask A with id 0: sent as -0, still a mask picture; the click sets texAid 0.
      {6,
       "0,5",
       {"PLANE_TEXTURES/PlaneMapA_0", "PLANE_TEXTURES/PlaneMapA_5"},
       Shows::mask,
       0,
       "0,2,6,3,0,0,0,0,0,2,19334CFF,667F99FF,"},
      // Decal slot 0: id 0 shows the empty-slot picture, and choosing it clears the slot.
      {8,
       "0,3,4",
       {"PLANE_TEXTURES/PlaneDecalNone", "PLANE_TEXTURES/PlaneDecal_3", "PLANE_TEXTURES/PlaneDecal_4"},
       Shows::decal,
       0,
       "1,2,6,0,0,0,0,0,0,2,19334CFF,667F99FF,"},
      // Decal slot 5 (the sixth): its own list entry 7.
      {13,
       "11,12",
       {"PLANE_TEXTURES/PlaneDecal_11", "PLANE_TEXTURES/PlaneDecal_12"},
       Shows::decal,
       1,
       "1,2,6,3,0,0,0,0,12,2,19334CFF,667F99FF,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    // The click of the case before has changed and saved the career, so each case starts again
    // from cleared statics and a fresh preset 300.
    careertest::resetCareerStatics();
    resetPaintStatics();
    open(300);
    if (!c.list.empty()) {
      // The window's lists are not in slot order: mask B is entry 0, mask A is entry 1 and the
      // decals follow from entry 2. Slot 13 therefore reads entry 13 - 8 + 2 = 7.
      const std::size_t entry = c.slot == 7 ? 0 : c.slot == 6 ? 1 : static_cast<std::size_t>(c.slot - 8 + 2);
      list->decals.at(entry) = c.list;
    }
    pickSlot(c.slot);
    EXPECT_FALSE(list->helpText->ownActive()) << "the help text hides";
    // A colour slot offers the whole palette, while the other slots offer one choice for each id
    // in their list.
    const std::size_t n = c.shows == Shows::colour ? ColorsList::GetList().size() : c.pictures.size();
    ASSERT_EQ(list->buttons.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const ColorButton& b = choice(i);
      const eng::Renderer* in = c.shows == Shows::colour ? b.colorR.get()
                                : c.shows == Shows::mask ? b.planeR.get()
                                                         : b.decalR.get();
      EXPECT_EQ(b.color.get(), in) << "choice " << i;
      ASSERT_TRUE(in);
      EXPECT_TRUE(in->enabled());
      const auto* bkg = b.planeBkg->getComponent<eng::Renderer>();
      EXPECT_EQ(bkg->enabled(), c.shows == Shows::mask) << "the mask background, choice " << i;
      if (c.shows != Shows::colour) {
        // Checked before the comparison, because two failed loads could both be null and pass as
        // equal.
        ASSERT_TRUE(e.resources().exists<eng::Texture2D>(c.pictures[i])) << c.pictures[i];
        EXPECT_EQ(picture(b), e.resources().load<eng::Texture2D>(c.pictures[i])) << "choice " << i;
      } else {
        EXPECT_EQ(b.currColor, ColorsList::GetList()[i]);
        // A colour choice has no picture id, so its decal field holds this marker instead.
        EXPECT_EQ(b.decal, ColorButton::kColorChoice);
      }
    }
    const std::string before = stored();
    click(list->buttons.at(c.click).get());
    ASSERT_TRUE(pp->colorSetup);
    // An id of -1 marks a plane that wears its own record rather than a preset.
    EXPECT_EQ(pp->colorID, -1);
    std::string want = c.want;
    // The expected text spells out the palette colour's red, green and blue but takes its alpha
    // from the palette. The hex form has eight digits, so substr(6) leaves the last two, which
    // replace the three characters of {A}.
    if (const auto at = want.find("{A}"); at != std::string::npos)
      want.replace(at, 3, PlaneColorSetup::RGBA2Hex(ColorsList::GetList().front()).substr(6));
    EXPECT_EQ(pp->colorSetup->GetSaveString(), want);
    ASSERT_TRUE(worn()) << "the model wears the own record";
    EXPECT_NE(stored(), before) << "the click saved the career";
    // In the saved career the record's text follows the id -1, between bars.
    EXPECT_NE(stored().find("|-1|" + want + "|"), std::string::npos) << "the store holds the new livery";
  }
}

TEST_F(PaintTest, TenColoursWithSpacingOneMakeTwoRowsCentredAndTheGamepadTakesTheSixth) {
  // Choices fill pairs from left to right: x is i / 2 in whole numbers minus 2.5, and y is i % 2.
  // Choice 5 gives 2 - 2.5 = -0.5 and y 1.
  const float wantX[] = {-2.5f, -2.5f, -1.5f, -1.5f, -0.5f, -0.5f, 0.5f, 0.5f, 1.5f, 1.5f};
  for (int i = 0; i < 10; ++i) {
    const eng::Vec3 o = PaintDecalList::ButtonOffset(i, 10, 1);
    EXPECT_FLOAT_EQ(o.x, wantX[i]) << i;
    EXPECT_FLOAT_EQ(o.y, static_cast<float>(i % 2)) << i;
    EXPECT_FLOAT_EQ(o.z, 0) << i;
  }

  open();
  ControllerInput::ForceCreate();
  e.stepFrames(4);
  // The pad has to be noticed before the slot is picked, because the selection checked at the end
  // is the one made for joystick input.
  eng::input::scripted().padAdd(0, 2);
  e.stepFrames(2);
  ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  auto* colors = find("PaintWindow")->getComponent<ColorsList>();
  // The palette is colors followed by colorsB. Emptying the second half leaves ten, and setting
  // the brightness makes the list anew from what remains.
  colors->colorsB.clear();
  colors->SetColorsBrightness(0);
  ASSERT_EQ(ColorsList::GetList().size(), 10u);
  list->distY = 1;
  auto* window = list->object().getComponent<ControllerSelectionWindow>();
  ASSERT_FALSE(window->enabled()) << "the choices' window waits for a slot";
  pickSlot(0);
  ASSERT_EQ(list->buttons.size(), 10u);
  // The offsets count from the template button, so the row is measured relative to it wherever the
  // window stands.
  const eng::Vec3 at = list->buttonPrefab->transform().position();
  for (std::size_t i = 0; i < 10; ++i) {
    const eng::Vec3 p = list->buttons[i]->transform().position();
    EXPECT_NEAR(p.x - at.x, wantX[i], 1e-4f) << i;
    EXPECT_NEAR(p.y - at.y, static_cast<float>(i % 2), 1e-4f) << i;
  }
  EXPECT_TRUE(window->enabled());
  EXPECT_EQ(window->GetSelectedObject(), list->buttons[5].get());
  EXPECT_FALSE(list->buttonPrefab->ownActive()) << "the template hides again";
}

TEST_F(PaintTest, PickingTheSameSlotTwiceKeepsTheRowAndRefreshWithoutASlotDoesNothing) {
  open();
  // The palette refreshes the list when it changes; with no slot picked the help text stays.
  auto* colors = find("PaintWindow")->getComponent<ColorsList>();
  // Changing brightness or alpha also refreshes the choices, which must not build a row while the
  // current slot is -1.
  colors->SetColorsBrightness(1);
  colors->SetColorsAlpha(200);
  EXPECT_TRUE(list->buttons.empty());
  EXPECT_TRUE(list->helpText->ownActive());
  EXPECT_EQ(PaintDecalList::GetCurrentID(), -1);

  pickSlot(9);
  ASSERT_FALSE(list->buttons.empty());
  // A copy of the references, so the comparisons below test whether the very same objects are
  // still in the row, not just as many of them.
  const std::vector<eng::Ref<eng::SceneObject>> first = list->buttons;
  pickSlot(9);
  EXPECT_EQ(list->buttons, first) << "not rebuilt";
  pickSlot(1);
  EXPECT_NE(list->buttons.front(), first.front()) << "another slot rebuilds";

  // Closing the palette forgets the picked slot along with the row, so the alpha change below
  // finds no slot to refresh.
  colors->OnCloseColorsList();
  EXPECT_TRUE(list->buttons.empty());
  EXPECT_TRUE(list->helpText->ownActive());
  colors->SetColorsAlpha(100);
  EXPECT_TRUE(list->buttons.empty()) << "after a reset a refresh still does nothing";
}

TEST_F(PaintTest, TheFirstClickCopiesThePresetAndLaterClicksChangeThatRecord) {
  open(52);
  const auto preset = AirplaneMaterialManager::GetSetupByID(52);
  ASSERT_TRUE(preset && preset->colors);
  // Generated before any click, so the model's later material can be told apart from the one the
  // preset gives.
  const std::shared_ptr<eng::Material> presetMaterial = AirplaneMaterialManager::Generate(52);
  pickSlot(0);
  click(list->buttons.at(0).get());
  ASSERT_TRUE(pp->colorSetup);
  EXPECT_EQ(pp->colorID, -1);
  // The address is kept to show that the second click edits this record instead of putting a new
  // one in its place.
  const PlaneColorSetup* own = pp->colorSetup.get();
  EXPECT_NE(own, preset.get()) << "a copy, not the preset's record";
  ASSERT_TRUE(own->decals);
  EXPECT_EQ(own->decals->size(), 6u);
  EXPECT_EQ(own->texAid, preset->texAid);
  EXPECT_EQ((*own->colors)[0], ColorsList::GetList()[0]);
  EXPECT_EQ((*own->colors)[1], (*preset->colors)[1]) << "the other colours come from the preset";
  // The preset's record is looked up by id and not owned by this plane, so writing into it would
  // change the preset itself.
  EXPECT_NE((*preset->colors)[0], ColorsList::GetList()[0]) << "the preset stays as it was";
  ASSERT_TRUE(worn());
  EXPECT_NE(worn(), presetMaterial);

  // Holding the first material keeps it alive, so the next one cannot be given the same address
  // and look unchanged.
  const std::shared_ptr<eng::Material> firstPaint = worn();
  click(list->buttons.at(3).get());
  EXPECT_EQ(pp->colorSetup.get(), own) << "the same record, changed in place";
  EXPECT_EQ((*own->colors)[0], ColorsList::GetList()[3]);
  EXPECT_NE(worn(), firstPaint) << "repainted";
}

TEST_F(PaintTest, RepaintingFiftyTimesKeepsOneCustomTextureAlive) {
  open(31);
  pickSlot(2);
  // Weak pointers watch the textures without owning them; shared ones would keep all fifty alive
  // and defeat the count.
  std::vector<std::weak_ptr<eng::Texture>> textures;
  for (int i = 0; i < 50; ++i) {
    // The index wraps round the row, so with twenty colours click 20 uses choice 0 again and
    // repainting in an earlier colour is covered too.
    click(list->buttons.at(static_cast<std::size_t>(i) % list->buttons.size()).get());
    ASSERT_TRUE(worn());
    textures.push_back(worn()->getTexture("_ColorTex"));
  }
  const auto alive = std::count_if(textures.begin(), textures.end(), [](const auto& w) { return !w.expired(); });
  // Each repaint must let go of the texture before it, which leaves the last one, held by the
  // material now worn.
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(textures.back().expired()) << "the one worn now";
}

TEST_F(PaintTest, BrightnessScalesThePaletteAndKeepsTheChosenAlpha) {
  open();
  auto* colors = find("PaintWindow")->getComponent<ColorsList>();
  EXPECT_NEAR(ColorsList::GetList().front().a, 128.0f / 255.0f, 1e-6f) << "alpha 128 when made";
  colors->SetColorsAlpha(200);
  colors->SetColorsBrightness(-1);
  // The unscaled colours, joined in the order the palette uses, so index i means the same colour
  // in both lists.
  std::vector<eng::Color> base = colors->colors;
  base.insert(base.end(), colors->colorsB.begin(), colors->colorsB.end());
  const std::vector<eng::Color> now = ColorsList::GetList();
  ASSERT_EQ(now.size(), base.size());
  ASSERT_EQ(now.size(), 20u);
  for (std::size_t i = 0; i < now.size(); ++i) {
    // Brightness -1 multiplies red, green and blue by 0.6 and +1 by 1.4. Alpha is left out of the
    // scaling and stays at the chosen 200.
    EXPECT_NEAR(now[i].r, base[i].r * 0.6f, 1e-5f) << i;
    EXPECT_NEAR(now[i].g, base[i].g * 0.6f, 1e-5f) << i;
    EXPECT_NEAR(now[i].b, base[i].b * 0.6f, 1e-5f) << i;
    EXPECT_NEAR(now[i].a, 200.0f / 255.0f, 1e-6f) << i;
  }
  // Going straight from -1 to +1 shows that the factors do not pile up: scaling the last result
  // would give 0.6 * 1.4 = 0.84 of the base colour.
  colors->SetColorsBrightness(1);
  EXPECT_NEAR(ColorsList::GetList().front().r, base.front().r * 1.4f, 1e-5f) << "from the palette, not the last";
}

TEST_F(PaintTest, APresetButtonDropsTheOwnRecordSendsItsPresetAndSaves) {
  const struct {
    const char* button;
    // A button may lead to several presets, so the test accepts any id in its group and then
    // checks that the model and the save agree on the same one.
    std::vector<int> presets;
  } cases[] = {{"SchemeNormal", {30, 31, 32, 33}}, {"SchemeWinter", {40, 41}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    careertest::resetCareerStatics();
    resetPaintStatics();
    open(31);
    // Painting first gives the plane an own record and a custom material, so there is something
    // for the preset button to drop.
    pickSlot(0);
    click(list->buttons.at(0).get());
    ASSERT_TRUE(pp->colorSetup);
    const std::string painted = stored();
    click(find(c.button));
    EXPECT_FALSE(pp->colorSetup);
    EXPECT_NE(std::find(c.presets.begin(), c.presets.end(), pp->colorID), c.presets.end()) << pp->colorID;
    EXPECT_EQ(change->id, pp->colorID) << "the model got \"SetColorID\"";
    EXPECT_FALSE(worn()) << "the custom livery is let go";
    EXPECT_NE(stored(), painted);
    // The saved form has the preset's id followed by 0 where a painted plane has -1 and its
    // record.
    EXPECT_NE(stored().find("|" + std::to_string(pp->colorID) + "|0|"), std::string::npos) << "saved on its preset";
  }
}

TEST_F(PaintTest, ALockedChoiceIgnoresClicks) {
  open(31);
  pickSlot(8);
  ASSERT_GE(list->buttons.size(), 2u);
  eng::SceneObject* lock = e.world().createObject("Padlock");
  ColorButton& b = choice(1);
  // The test supplies the padlock object itself before locking the choice.
  b.padlock = lock;
  b.Locked(true);
  const std::string before = stored();
  click(&b.object());
  // A locked click must leave all three untouched: no own record, the same preset, and the same
  // saved text.
  EXPECT_FALSE(pp->colorSetup);
  EXPECT_EQ(pp->colorID, 31);
  EXPECT_EQ(stored(), before);
  // The same button works once unlocked, which proves that the lock alone stopped the first click.
  b.Locked(false);
  click(&b.object());
  ASSERT_TRUE(pp->colorSetup);
  EXPECT_EQ((*pp->colorSetup->decals)[0].id, b.decal);
}

TEST_F(PaintTest, ThePartnerEditionLeavesTheRestrictedDecalsOut) {
  const struct {
    bool partner;
    // Ids 8, 9 and 24 are dropped for the partner edition; the others keep their order.
    std::vector<int> want;
  } cases[] = {{false, {0, 8, 9, 1, 24, 23, 30}}, {true, {0, 1, 23, 30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partner ? "partner edition" : "normal edition");
    PlatformProfile profile = PlatformProfile::phoneStore();
    profile.quarnel = c.partner;
    Platform::useProfile(profile);
    EXPECT_EQ(PaintDecalList::ParseIds("0,8,9,1,24,23,30", Platform::quarnel()), c.want);
    careertest::resetCareerStatics();
    resetPaintStatics();
    open(31);
    // Entry 3 is the list of slot 9, since 9 - 8 + 2 = 3. The ids go through ParseIds directly
    // above and through the window here, and both must agree.
    list->decals.at(3) = "0,8,9,1,24,23,30";
    pickSlot(9);
    std::vector<int> shown;
    for (std::size_t i = 0; i < list->buttons.size(); ++i) shown.push_back(choice(i).decal);
    EXPECT_EQ(shown, c.want);
  }
  // Everything left out: no choices.
  careertest::resetCareerStatics();
  resetPaintStatics();
  open(31);
  list->decals.at(3) = "8,9";
  pickSlot(9);
  EXPECT_TRUE(list->buttons.empty());
}

TEST_F(PaintTest, ChoiceListsSkipPiecesThatAreNotIds) {
  std::string bad;
  // A leading space and a minus sign are accepted. Letters, an empty piece, trailing characters as
  // in 5q and a number too big for an int are left out and reported in order, while the ids after
  // them are still read.
  EXPECT_EQ(PaintDecalList::ParseIds("3, 4,x,,5q,-2,99999999999,7", false, &bad), (std::vector<int>{3, 4, -2, 7}));
  EXPECT_EQ(bad, R"("x", "", "5q", "99999999999")");
  EXPECT_TRUE(PaintDecalList::ParseIds("", false).empty());

  // In the window: the good ids make choices, the list is named once however often it is shown.
  open(31);
  list->decals.at(4) = "1,x,2";
  // Slot 8 comes in between because picking the same slot twice keeps the row. Slot 10 is thus
  // built twice from the faulty list, yet the log must name that list once.
  for (int pick : {10, 8, 10}) pickSlot(pick);
  std::vector<int> shown;
  for (std::size_t i = 0; i < list->buttons.size(); ++i) shown.push_back(choice(i).decal);
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(e.log().countContaining(R"(choice list 4 ("1,x,2") has pieces that are not ids: "x")"), 1u);
}

TEST_F(PaintTest, AfterAClickTheStoredCareerLoadsWithTheNewLivery) {
  open(31);
  pickSlot(10);
  ASSERT_GE(list->buttons.size(), 3u);
  const int hullDecal = choice(2).decal;
  // A decal of 0 would only clear the slot, and an empty slot could not show that the choice was
  // saved.
  ASSERT_GT(hullDecal, 0);
  click(list->buttons.at(2).get());
  // A colour is changed after the decal, so the saved record must carry both edits.
  pickSlot(4);
  click(list->buttons.at(5).get());
  ASSERT_TRUE(pp->colorSetup);
  const std::string want = pp->colorSetup->GetSaveString();

  // A fresh start: the career comes back from the store alone.
  careertest::resetCareerStatics();
  resetPaintStatics();
  // Mode and nation are chosen again after the reset, before the plane is asked for, so that the
  // lookup reaches the career that was saved.
  Player::SetAdvancedMode(true);
  Player::SetNation(static_cast<int>(eNation::en));
  const PlayerPlanePtr back = Player::GetPlayerPlane(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colorID, -1);
  ASSERT_TRUE(back->colorSetup);
  EXPECT_EQ(back->colorSetup->GetSaveString(), want);
  ASSERT_TRUE(back->colorSetup->decals);
  // Slot 10 is decal 10 - 8 = 2.
  EXPECT_EQ((*back->colorSetup->decals)[2].id, hullDecal);
}

}  // namespace
