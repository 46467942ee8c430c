// Costs of the home base's screens:
//  * BaseGrid_Build20: rebuilding the hangar's plane grid for a shop list of 20 planes (the
//    copies of the tag with their texts, pictures and state icons, and the frame in which the
//    clipped area refits and the old tags go).
//  * BaseFrame_Hangar: one whole headless frame of the base scene with the hangar open on an
//    advanced career (the plane, its upgrade panel and seat icons, the counters, the staff and
//    every visibility condition of the scene running).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/message_box.hpp"
#include "screens/planes_list_base.hpp"
#include "screens/player_planes.hpp"

namespace {

// The grid part as the base scene includes it, with stand-ins for the base objects it names.
constexpr const char* kScene = R"({"include":["UI/PlaneGrid"],"objects":[
  {"id":10,"name":"BaseMenu"},
  {"id":100,"name":"MUI_Camera","layer":"MUI"},
  {"id":200,"name":"MenuTabs","parent":100,"layer":"MUI","position":[0,-4.35,20]},
  {"id":212,"name":"Selector1"},{"id":222,"name":"Selector2"},
  {"id":300,"name":"HangarView","parent":100,"layer":"MUI","active":false,"position":[0,0,10]},
  {"id":5000,"name":"Briefing"}]})";

const char* const kPlanes[] = {
    "Af__Sopwith_Pup", "Af__Sopwith_Camel", "Af__SE5",           "Af__Triplane",      "Af__Airco_DH2",
    "Af__Airco_DH4",   "Af__Airco_DH5",     "Af__Airco_DH9",     "Af__Nieuport_11",   "Af__Nieuport_28",
    "Af__SPAD_VII",    "Af__SPAD_XIII",     "Af__Sopwith_Snipe", "Ab__HP400",         "Ab__Breguet 14",
    "Ab__Caproni_Ca3", "Ab__Voisin_III",    "Cf__Fokker_DVII",   "Cf__Albatros_DIII", "Cb__Gotha_GV",
};

void BM_BaseGrid_Build20(benchmark::State& state) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  PlayerPlanes::resetStatics();
  Player::resetStatics();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::en);
  e.resources().registerMemory("Scenes/BenchGrid.scene.json", kScene);
  if (!e.loadSceneNow("BenchGrid")) {
    state.SkipWithError("scene did not load");
    return;
  }
  for (const char* id : kPlanes)
    PlayerPlanes::plane.push_back(e.resources().load<eng::Template>(std::string("Planes/") + id));
  eng::SceneObject* window = e.world().find("PlanesGrid");
  if (!window) {
    // Hidden objects are not found by name; the window is the grid's object.
    for (auto* g : e.world().findComponents<PlanesListBase>(true)) window = &g->object();
  }
  PlanesListBase* grid = window ? window->getComponent<PlanesListBase>() : nullptr;
  if (!grid) {
    state.SkipWithError("no grid");
    return;
  }
  window->setActive(true);
  e.stepFrames(PlanesListBase::kStepsToBeReady + 1);
  if (grid->buttons.size() != std::size(kPlanes)) {
    state.SkipWithError("the grid was not built");
    return;
  }
  for (auto _ : state) {
    grid->BuildButtons();
    e.stepFrames(1);
    benchmark::DoNotOptimize(grid->buttons.data());
  }
  PlayerPlanes::resetStatics();
  Player::resetStatics();
}
BENCHMARK(BM_BaseGrid_Build20)->Unit(benchmark::kMillisecond);

void BM_BaseFrame_Hangar(benchmark::State& state) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  PlayerPlanes::resetStatics();
  Player::resetStatics();
  BaseMenu::resetStatics();
  MessageBox::resetStatics();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::en);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  // Every reward already claimed: the claim prompt would otherwise close the hangar.
  Achievements::aClosed.fill(1);
  if (!e.loadSceneNow("base")) {
    state.SkipWithError("the base did not load");
    return;
  }
  e.stepFrames(60);
  eng::SceneObject* tab = e.world().find("TabHangar");
  if (!tab) {
    state.SkipWithError("no hangar tab");
    return;
  }
  eng::sendMessage(*tab, "Click");
  // The staff's boxes, the hangar's first plane and the seat icons come within two seconds.
  e.stepFrames(120);
  const PlayerPlanes* hangar = PlayerPlanes::instance.get();
  const eng::TextMesh* name = hangar ? hangar->tm.get() : nullptr;
  if (!PlayerPlanes::currentPlane || !name || !name->object().activeInHierarchy()) {
    state.SkipWithError("the hangar is not shown with a plane");
    return;
  }
  for (auto _ : state) e.stepFrames(1);
  PlayerPlanes::resetStatics();
  Player::resetStatics();
  BaseMenu::resetStatics();
  MessageBox::resetStatics();
  Tutorial::resetStatics();
  Achievements::resetStatics();
}
BENCHMARK(BM_BaseFrame_Hangar)->Unit(benchmark::kMillisecond);

}  // namespace
