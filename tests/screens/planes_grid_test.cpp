// The hangar's plane grid: when it is built, how the tags are laid out (three a row, no gap for a
// plane left out), what a tag shows for a plane for sale and for an owned plane in each state,
// where a click on a tag leads, and the grid as the base scene holds it.
#include "screens/planes_list_base.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/premium.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "missions/tutorial.hpp"
#include "screens/player_planes.hpp"
#include "tests/core/economy_fixture.hpp"
#include "ui/controller_selection_window.hpp"

// Counts the "Click" messages its object receives.
class GridClickProbe : public eng::Component {
  ENG_COMPONENT(GridClickProbe, eng::Component)
 public:
  int clicks = 0;
  void Click() { ++clicks; }
};
ENG_REFLECT(GridClickProbe) { t.message("Click", &GridClickProbe::Click); }

namespace {

// The grid with its tag template four levels below it (root, frame, scroll area, container), a
// click probe on the root and on the frame, and the hangar the tags call.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Grid","components":[{"type":"PlanesListBase","planeTag":{"ref":10}},{"type":"ControllerSelectionWindow"},
     {"type":"GridClickProbe"}]},
  {"id":2,"name":"Frame","parent":1,"components":[{"type":"GridClickProbe"}]},
  {"id":3,"name":"Scroll","parent":2},
  {"id":4,"name":"Container","parent":3},
  {"id":10,"name":"Tag","parent":4,"position":[-4,1,0],"components":[{"type":"PlaneTagBase",
     "tn":{"ref":11,"component":"TextMesh"},"tp":{"ref":12,"component":"TextMesh"},"ts":{"ref":13,"component":"TextMesh"},
     "portrait":{"ref":14,"component":"MeshRenderer"},"planeState":{"ref":15,"component":"MeshRenderer"}},
     {"type":"BoxCollider","size":[4,2.5,0.1]},{"type":"ControllerSelectable","disableSelectionIfColliderVisible":[{"ref":2}]}]},
  {"id":11,"name":"Name","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":12,"name":"Price","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":13,"name":"State","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":14,"name":"Portrait","parent":10,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["UI/PlaneGrid/Portrait"]}]},
  {"id":15,"name":"StateIcon","parent":10,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["UI/PlaneGrid/StateIcon"]}]},
  {"id":20,"name":"Hangar","components":[{"type":"PlayerPlanes"}]}]})";

std::string planeJson(const std::string& name, int price, bool withBody = true) {
  const std::string body = withBody ? R"({"type":"PlaneBody","myName":"t)" + name + R"(","price":)" +
                                          std::to_string(price) + R"(,"pilotType":["fighterPilot","gunner"]},)"
                                    : "";
  return R"({"objects":[{"id":1,"name":")" + name + R"(","components":[)" + body +
         R"({"type":"Hull","hullType":"plane","maxHP":400}]}]})";
}

class PlanesGridTest : public econtest::EconomyTest {
 protected:
  PlanesGridTest() {
    PlayerPlanes::resetStatics();
    MUI_data::scale = 1;
    for (int i = 0; i < 9; ++i)
      e.resources().registerMemory("Planes/Grid" + std::to_string(i) + ".tpl.json",
                                   planeJson("Grid" + std::to_string(i), 100 + 10 * i));
    e.resources().registerMemory("Planes/GridNoBody.tpl.json", planeJson("GridNoBody", 0, false));
    e.resources().registerMemory("Scenes/Grid.scene.json", kScene);
  }
  ~PlanesGridTest() override {
    PlayerPlanes::resetStatics();
    MUI_data::scale = 1;
  }

  std::shared_ptr<eng::Template> tpl(const std::string& id) {
    return e.resources().load<eng::Template>("Planes/" + id);
  }

  // A career of the en nation with the grid scene loaded and the hangar's start-up done; the shop
  // list is then replaced by `ids` ("" for an empty entry).
  void load(const std::vector<std::string>& ids, bool advanced = true) {
    newCareer(eNation::en, advanced);
    ASSERT_TRUE(e.loadSceneNow("Grid"));
    e.stepFrames(2);
    PlayerPlanes::plane.clear();
    for (const std::string& id : ids) PlayerPlanes::plane.push_back(id.empty() ? nullptr : tpl(id));
    grid = e.world().find("Grid")->getComponent<PlanesListBase>();
  }

  void untilReady() {
    while (!grid->ready) e.stepFrames(1);
  }

  PlaneTagBase* tag(std::size_t slot) {
    eng::SceneObject* o = slot < grid->buttons.size() ? grid->buttons[slot].get() : nullptr;
    return o ? o->getComponent<PlaneTagBase>() : nullptr;
  }

  PlanesListBase* grid = nullptr;
};

TEST_F(PlanesGridTest, TagsRunThreeARowAndSkippedPlanesLeaveNoGap) {
  struct Case {
    const char* what;
    std::vector<std::string> ids;
    float scale;
    std::vector<int> slots;  // the slots that get a tag, in order
  };
  const Case cases[] = {
      {"seven planes", {"Grid0", "Grid1", "Grid2", "Grid3", "Grid4", "Grid5", "Grid6"}, 1, {0, 1, 2, 3, 4, 5, 6}},
      {"an empty entry and one without a data sheet",
       {"Grid0", "Grid1", "", "Grid2", "Grid3", "GridNoBody", "Grid4", "Grid5", "Grid6"},
       1,
       {0, 1, 3, 4, 6, 7, 8}},
      {"at a smaller interface scale", {"Grid0", "Grid1", "Grid2", "Grid3"}, 0.5f, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.ids);
    MUI_data::scale = c.scale;
    untilReady();
    ASSERT_EQ(grid->buttons.size(), c.ids.size());
    const eng::Vec3 origin = grid->planeTag->transform().position();
    const float col = PlanesListBase::kColumnStep * c.scale, row = PlanesListBase::kRowStep * c.scale;
    std::size_t next = 0;
    for (std::size_t slot = 0; slot < c.ids.size(); ++slot) {
      const bool made = next < c.slots.size() && c.slots[next] == static_cast<int>(slot);
      ASSERT_EQ(tag(slot) != nullptr, made) << "slot " << slot;
      if (!made) continue;
      // The n-th tag made sits in column n % 3 of row n / 3.
      const eng::Vec3 p = tag(slot)->object().transform().position();
      const std::size_t column = next % 3, rowIndex = next / 3;
      EXPECT_NEAR(p.x, origin.x + col * static_cast<float>(column), 1e-4f) << "slot " << slot;
      EXPECT_NEAR(p.y, origin.y - row * static_cast<float>(rowIndex), 1e-4f) << "slot " << slot;
      EXPECT_EQ(tag(slot)->planeTemplate, PlayerPlanes::plane[slot].get());
      ++next;
    }
    EXPECT_FALSE(grid->planeTag->ownActive()) << "the template stays hidden";
    MUI_data::scale = 1;
  }
}

TEST_F(PlanesGridTest, NotBuiltBeforeTheTenthFrame) {
  load({"Grid0", "Grid1"});
  int frames = 2;  // stepped by load()
  // Shown again within its first frames, the grid still waits.
  grid->object().setActive(false);
  grid->object().setActive(true);
  while (frames < PlanesListBase::kStepsToBeReady - 1) {
    e.stepFrames(1);
    ++frames;
    EXPECT_TRUE(grid->buttons.empty()) << "frame " << frames;
    EXPECT_FALSE(grid->ready);
  }
  e.stepFrames(1);
  EXPECT_TRUE(grid->ready);
  ASSERT_EQ(grid->buttons.size(), 2u);
  EXPECT_TRUE(tag(0) && tag(1));

  // Every later showing builds again, from the shop list as it is then.
  PlayerPlanes::plane.push_back(tpl("Grid2"));
  grid->object().setActive(false);
  grid->object().setActive(true);
  EXPECT_EQ(grid->buttons.size(), 3u);
  e.stepFrames(1);  // the old tags go at the end of the frame
  int tags = 0;
  e.world().forEachObject([&](eng::SceneObject& o) {
    if (o.getComponent<PlaneTagBase>() && &o != grid->planeTag.get()) ++tags;
  });
  EXPECT_EQ(tags, 3);
}

TEST_F(PlanesGridTest, ShopTagShowsItsPrice) {
  struct Case {
    const char* what;
    int price;
    bool merchant;
    int step;
    std::string shown;  // a number, or "free"
  };
  const Case cases[] = {
      {"plain price", 375, false, 100, "375"},
      {"merchant halves and truncates", 375, true, 100, "187"},
      {"tutorial free plane within the cap", 150, false, 56, "free"},
      {"tutorial plane over the cap", 160, false, 56, "160"},
      {"free only during the purchase step", 150, false, 57, "150"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    econtest::resetEconomyStatics();
    const std::string id = "GridPriced" + std::to_string(n++);
    e.resources().registerMemory("Planes/" + id + ".tpl.json", planeJson(id, c.price));
    load({id});
    Player::planes.clear();  // the tutorial's free plane is for a career with at most two
    if (c.merchant) Premium::AddBooster(eBooster::merchant, 60);
    Tutorial::SetStep(c.step);
    untilReady();
    PlaneTagBase* t = tag(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tp->text(), c.shown == "free" ? Trl::Get("tPlanePriceFree") : c.shown);
    EXPECT_TRUE(t->tp->object().ownActive());
    EXPECT_FALSE(t->ts->object().ownActive());
    EXPECT_FALSE(t->planeState->enabled());
    EXPECT_EQ(t->tn->color(), PlaneTagBase::kShopNameColor);
    EXPECT_EQ(t->portrait->material()->color(), PlaneTagBase::kShopTint);
    EXPECT_EQ(PlaneTagBase::Price(*tpl(id)->getComponent<PlaneBody>()), c.merchant ? c.price / 2 : c.price);
  }
}

TEST_F(PlanesGridTest, OwnedTagShowsStateRepairCostOrMissingPilots) {
  struct Case {
    const char* what;
    ePlaneState state;
    bool crewed;
    bool damaged;
    std::string key;
    eng::Color color;
    eng::Vec2 icon;
  };
  const Case cases[] = {
      {"parked", ePlaneState::stayInBase, true, false, "tPlaneState_0", {1, 1, 1, 0.5f}, {0, 0.5f}},
      {"ready to fly", ePlaneState::fly, true, false, "tPlaneState_1", {1, 1, 1, 1}, {0.5f, 0.5f}},
      {"damaged with empty seats", ePlaneState::damaged, false, true, "tPlaneState_2", {1, 0.7f, 0.7f, 1}, {0, 0}},
      {"empty seat, not damaged",
       ePlaneState::fly,
       false,
       false,
       "tPlaneState_noPilots",
       {1, 0.9f, 0.5f, 1},
       {0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load({"Grid0"});
    for (int s : {0, 1, 2}) showKey("tPlaneState_" + std::to_string(s), 1);
    // The tag keeps only the first line of a state text.
    (*Trl::data)["tPlaneState_noPilots"] = "No pilots\nseat one";
    auto pp = ownPlane("Grid0");
    if (c.crewed) pp->FillAllPilots();
    if (c.damaged) pp->HP = 100;
    pp->state = c.state;
    untilReady();
    PlaneTagBase* t = tag(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->playerPlane, pp);
    const std::string expected =
        c.key == "tPlaneState_noPilots" ? "No pilots" : c.key + ":" + std::to_string(pp->RepairCost());
    EXPECT_EQ(t->ts->text(), expected);
    if (c.damaged) {
      EXPECT_GT(pp->RepairCost(), 0);
    }
    EXPECT_EQ(t->ts->color(), c.color);
    EXPECT_EQ(t->tn->color(), c.color) << "the name takes the state's colour";
    EXPECT_TRUE(t->planeState->enabled());
    const eng::Vec2 offset = t->planeState->material()->getTextureOffset("_MainTex");
    EXPECT_FLOAT_EQ(offset.x, c.icon.x);
    EXPECT_FLOAT_EQ(offset.y, c.icon.y);
    EXPECT_FALSE(t->tp->object().ownActive()) << "an owned plane has no price";
    EXPECT_EQ(t->portrait->material()->color(), PlaneTagBase::kOwnedTint);
  }
}

TEST_F(PlanesGridTest, ClickShowsOwnedPlaneOrOpensTheShop) {
  load({"Grid0", "Grid1", "Grid2"});
  auto owned = ownPlane("Grid1");
  owned->FillAllPilots();
  untilReady();
  auto* rootProbe = e.world().find("Grid")->getComponent<GridClickProbe>();
  auto* frameProbe = e.world().find("Frame")->getComponent<GridClickProbe>();
  PlayerPlanes* hangar = PlayerPlanes::instance.get();
  ASSERT_TRUE(hangar);

  // A plane for sale: the shop opens at its entry, the frame (third ancestor) hears the click.
  tag(2)->Click();
  EXPECT_TRUE(hangar->inShop);
  EXPECT_EQ(hangar->sIndex, 2);
  EXPECT_EQ(frameProbe->clicks, 1);
  EXPECT_EQ(rootProbe->clicks, 0);

  // An owned plane: the shop closes, the hangar shows it, the root (fourth ancestor) hears it.
  tag(1)->Click();
  EXPECT_FALSE(hangar->inShop);
  EXPECT_EQ(PlayerPlanes::playerPlane, owned);
  EXPECT_EQ(rootProbe->clicks, 1);
  EXPECT_EQ(frameProbe->clicks, 1);
}

TEST_F(PlanesGridTest, FirstTagIsAlwaysSelectable) {
  load({"", "Grid0", "Grid1"});
  untilReady();
  auto selectable = [&](std::size_t slot) { return tag(slot)->object().getComponent<ControllerSelectable>(); };
  EXPECT_TRUE(selectable(1)->disableSelectionIfColliderVisible.empty()) << "the first tag made";
  EXPECT_EQ(selectable(2)->disableSelectionIfColliderVisible.size(), 1u);
}

// The grid of the base scene: opened from its tab, after its tenth frame every plane of the
// nation's list has a tag with its short name, and the planes the career does not own a price.
TEST_F(PlanesGridTest, BaseSceneGridHoldsTheNationsPlanes) {
  newCareer(eNation::en, true);
  Tutorial::SetStep(100);
  ASSERT_TRUE(e.loadSceneNow("base"));
  e.stepFrames(2);
  const std::vector<std::string> ids = {"Af__Sopwith_Pup", "Af__Sopwith_Camel", "Af__SE5", "Af__Airco_DH4"};
  PlayerPlanes::plane.clear();
  for (const std::string& id : ids) PlayerPlanes::plane.push_back(tpl(id));
  eng::SceneObject* tab = nullptr;
  e.world().forEachObject([&](eng::SceneObject& o) {
    if (o.name() == "TabPlanes") tab = &o;
  });
  ASSERT_TRUE(tab);
  eng::sendMessage(*tab, "Click");
  eng::SceneObject* window = e.world().find("PlanesGrid");
  ASSERT_TRUE(window);
  grid = window->getComponent<PlanesListBase>();
  ASSERT_TRUE(grid);
  e.stepFrames(PlanesListBase::kStepsToBeReady);
  ASSERT_TRUE(grid->ready);
  ASSERT_EQ(grid->buttons.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    PlaneTagBase* t = tag(i);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->object().activeInHierarchy());
    const PlaneBody* pb = tpl(ids[i])->getComponent<PlaneBody>();
    EXPECT_EQ(t->tn->text(), pb->GetPlaneNameShort());
    EXPECT_FALSE(t->tn->text().empty());
    if (Player::GetPlayerPlane(tpl(ids[i]).get())) {
      EXPECT_FALSE(t->tp->object().ownActive());
    } else {
      EXPECT_EQ(t->tp->text(), std::to_string(PlaneTagBase::Price(*pb)));
    }
    // Each plane's own side view.
    const auto picture = t->portrait->material()->mainTexture();
    EXPECT_TRUE(picture);
    EXPECT_EQ(picture.get(), static_cast<const eng::Texture*>(pb->GetPicture().get()));
  }
}

}  // namespace
