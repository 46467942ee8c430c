// The built-in planes with their generated models: every template's parts resolve to meshes
// of its .glb, and a live copy finds the moving parts, wheels and discs the flight model uses.
#include <filesystem>

#include "engine/physics/collider.hpp"
#include "engine/render/model.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/layers.hpp"
#include "flight/flight_fixture.hpp"

namespace {

using PlaneModelsTest = FlightTest;

// Strips the ".tpl.json" ending from each matching file name, so "A.tpl.json" gives "A". The ids
// are sorted because a directory listing comes in no fixed order, and failures should be reported
// in the same order on each run.
std::vector<std::string> builtInPlaneIds() {
  std::vector<std::string> ids;
  const std::string suffix = ".tpl.json";
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(AERODROME_CONTENT_DIR) / "Planes")) {
    const std::string file = entry.path().filename().string();
    // The token squadrons' spawners share the folder (their paths are "PLANES/...Squadron...").
    if (file.find("Squadron") != std::string::npos) continue;
    // The strict size comparison keeps a file named only ".tpl.json" from adding an empty id.
    if (file.size() > suffix.size() && file.ends_with(suffix))
      ids.push_back(file.substr(0, file.size() - suffix.size()));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(PlaneModelsTest, EveryTemplateFliesWithItsModel) {
  PlaneBody::missionOn = true;
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  const auto ids = builtInPlaneIds();
  // An exact count, so a template added or removed needs this number changed too. It also catches
  // an empty list, with which the loop below would check nothing.
  ASSERT_EQ(ids.size(), 63u);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    auto model = e.resources().load<eng::Model>("Models/Planes/" + id);
    ASSERT_TRUE(model) << "the generator wrote the model";
    // A part may hang under the main bone or directly under the root. The main bone itself is
    // found by the second lookup.
    for (const char* node : {"mainBone", "fuselage", "rudder_1", "l_elevator", "r_elevator", "l_aileron", "r_aileron",
                             "rotor_1", "wheels", "rotorFast_1"})
      EXPECT_TRUE(model->root().transform().find(std::string("mainBone/") + node) ||
                  model->root().transform().find(node))
          << node;

    PlaneBody& p = spawn("Planes/" + id);
    const auto filters = p.object().getComponentsInChildren<eng::MeshFilter>(true);
    EXPECT_GE(filters.size(), 11u);
    for (const auto* mf : filters) EXPECT_TRUE(mf->mesh) << mf->name();
    EXPECT_TRUE(p.steer[0] && p.steerV[0] && p.steerV[1] && p.steerL && p.steerR && p.rotor[0]);
    ASSERT_FALSE(p.wheels.empty());
    ASSERT_FALSE(p.rotorFast.empty());
    EXPECT_EQ(p.rotorFast[0]->transform().parent(), &p.rotor[0]->transform());
    const auto* box = p.getComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr) << "the collision volume";
    EXPECT_EQ(p.object().layer(), eng::kLayerHull);
    // The wheel and disc states are read after two frames in a mission, with the wheels hidden and
    // the fast disc shown.
    e.stepFrames(2);
    EXPECT_FALSE(p.wheels[0]->activeInHierarchy());
    EXPECT_TRUE(p.rotorFast[0]->activeInHierarchy());
    // The plane is removed and a frame run before the next id, so the planes are examined one at a
    // time.
    e.world().destroy(&p.object());
    e.step();
  }
  e.resources().setProblemSink(nullptr);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
