// Content lookup without regard to case, templates read without creating them, and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../scene/recorder.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"

using namespace eng;
using enginetest::journal;
using enginetest::Recorder;

namespace {

constexpr const char* kPlane = R"({"objects":[
  {"id":1,"name":"Camel","layer":"Hull","position":[1,2,3],"rotation":[0,90,0],
   "components":[{"type":"Recorder","value":42,"text":"fighter","peer":{"ref":2}}]},
  {"id":2,"name":"rudder_1","parent":1,"active":false,
   "components":[{"type":"Recorder","value":7,"other":{"ref":1}}]}]})";

TEST(Resources, LookupIgnoresCaseAndKind) {
  TestEngine e;
  e.resources().registerMemory("Planes/Camel.tpl.json", kPlane);
  e.resources().registerMemory("Localization/GameConfig.txt", "ConfigVersion=3\n");
  auto a = e.resources().load<Template>("Planes/Camel");
  auto b = e.resources().load<Template>("PLANES/camel");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b) << "one template, cached";
  auto text = e.resources().load<TextAsset>("localization/GAMECONFIG");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "ConfigVersion=3\n");
  EXPECT_FALSE(e.resources().load<Template>("Localization/GameConfig")) << "a text is not a template";
  EXPECT_FALSE(e.resources().load<Template>("Planes/Fokker"));
  EXPECT_TRUE(e.resources().exists<Template>("planes/CAMEL"));
}

TEST(Resources, FoldersAreIndexedAndEarlierRootsWin) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "aerodrome_res_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "a/Scenes");
  fs::create_directories(dir / "b/Scenes");
  std::ofstream(dir / "a/Scenes/Menu.scene.json") << R"({"objects":[{"id":1,"name":"FromA"}]})";
  std::ofstream(dir / "b/Scenes/menu.scene.json") << R"({"objects":[{"id":1,"name":"FromB"}]})";
  std::ofstream(dir / "b/Scenes/Base.scene.json") << R"({"objects":[{"id":1,"name":"BaseRoot"}]})";
  TestEngine e({.contentRoots = {dir / "a", dir / "b"}});
  EXPECT_EQ(e.resources().sceneNames(), (std::vector<std::string>{"Base", "Menu"}));
  ASSERT_TRUE(e.loadSceneNow("MENU"));
  EXPECT_NE(e.world().find("FromA"), nullptr);
  EXPECT_EQ(e.world().find("FromB"), nullptr);
  ASSERT_TRUE(e.loadSceneNow("base"));
  EXPECT_NE(e.world().find("BaseRoot"), nullptr);
  fs::remove_all(dir);
}

TEST(Resources, ScenePartsJoinTheSceneInOneIdSpace) {
  TestEngine e;
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  e.resources().registerMemory("UI/Screen.part.json", R"({"objects":[
      {"id":10,"name":"Panel","parent":1,"components":[{"type":"Recorder","value":5,"peer":{"ref":2}}]},
      {"id":2,"name":"Clash"}]})");
  e.resources().registerMemory("Scenes/Flight.scene.json", R"({"include":["ui/SCREEN","UI/Missing",3],"objects":[
      {"id":1,"name":"Camera"},
      {"id":2,"name":"Pilot","components":[{"type":"Recorder","peer":{"ref":10}}]}]})");
  ASSERT_TRUE(e.loadSceneNow("Flight"));
  SceneObject* panel = e.world().find("Panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->transform().parent(), nullptr);
  EXPECT_EQ(&panel->transform().parent()->object(), e.world().find("Camera"))
      << "the part's object hangs under the scene's";
  EXPECT_EQ(panel->getComponent<Recorder>()->peer.get(), e.world().find("Pilot")->getComponent<Recorder>())
      << "a part's reference reaches the scene";
  EXPECT_EQ(e.world().find("Pilot")->getComponent<Recorder>()->peer.get(), panel->getComponent<Recorder>())
      << "and the other way";
  EXPECT_EQ(e.world().find("Clash"), nullptr) << "a taken id keeps the scene's object";
  const auto has = [&](std::string_view text) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(text) != p.npos; });
  };
  EXPECT_TRUE(has("object id 2 of scene part \"ui/SCREEN\" is taken"));
  EXPECT_TRUE(has("scene part \"UI/Missing\" not found"));
  EXPECT_TRUE(has("not a path"));
  e.resources().setProblemSink(nullptr);
}

TEST(Templates, FieldsReadWithoutCreatingAnything) {
  TestEngine e;
  e.resources().registerMemory("Planes/Camel.tpl.json", kPlane);
  journal().clear();
  auto t = e.resources().load<Template>("Planes/Camel");
  ASSERT_TRUE(t);
  const Recorder* r = t->getComponent<Recorder>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->value, 42);
  EXPECT_EQ(r->text, "fighter");
  EXPECT_TRUE(t->root().isTemplate());
  EXPECT_EQ(t->root().layer(), kLayerHull);
  const Transform* rudder = t->root().transform().find("rudder_1");
  ASSERT_NE(rudder, nullptr);
  EXPECT_EQ(r->peer.get(), rudder->object().getComponent<Recorder>());
  EXPECT_TRUE(journal().empty()) << "no awake for template objects";
  EXPECT_EQ(e.world().objectCount(), 0u);
  e.step();
  EXPECT_TRUE(journal().empty());
}

TEST(Templates, InstancesGetTheirOwnReferences) {
  TestEngine e;
  e.resources().registerMemory("Planes/Camel.tpl.json", kPlane);
  auto t = e.resources().load<Template>("Planes/Camel");
  const Vec3 at{10, 0, 0};
  SceneObject* p = e.world().instantiate(*t, &at);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name(), "Camel(Clone)");
  EXPECT_FLOAT_EQ(p->transform().position().x, 10);
  Transform* rudder = p->transform().find("rudder_1");
  ASSERT_NE(rudder, nullptr);
  EXPECT_FALSE(rudder->object().activeInHierarchy());
  auto* rr = rudder->object().getComponent<Recorder>();
  EXPECT_EQ(p->getComponent<Recorder>()->peer.get(), rr) << "references inside the template follow the copy";
  EXPECT_EQ(rr->other.get(), p);
  EXPECT_EQ(t->getComponent<Recorder>()->peer.get(),
            t->root().transform().find("rudder_1")->object().getComponent<Recorder>())
      << "the template is untouched";
}

TEST(Templates, ProblemsAreReportedAndSkipped) {
  TestEngine e;
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  e.resources().registerMemory("Bad/One.tpl.json", R"({"objects":[
      {"id":1,"name":"Root","layer":"NoSuchLayer","components":[
         {"type":"Recorder","value":"ten","colour":3,"peer":{"ref":9}},
         {"type":"NoSuchType"}]}]})");
  auto t = e.resources().load<Template>("Bad/One");
  ASSERT_TRUE(t) << "a faulty template still loads what it can";
  const std::vector<std::string> expected{
      "Bad/One.tpl.json: object \"Root\" (id 1): bad value for \"layer\": \"NoSuchLayer\"",
      "Bad/One.tpl.json: object \"Root\" (id 1): unknown component type \"NoSuchType\"",
      "Bad/One.tpl.json: object \"Root\" (id 1): Recorder: unknown field \"colour\"",
      "Bad/One.tpl.json: object \"Root\" (id 1): Recorder: dangling reference to object 9",
      "Bad/One.tpl.json: object \"Root\" (id 1): Recorder: bad value for \"value\": \"ten\""};
  EXPECT_EQ(problems.size(), expected.size());
  for (auto& p : expected) EXPECT_NE(std::find(problems.begin(), problems.end(), p), problems.end()) << p;
  EXPECT_EQ(t->getComponent<Recorder>()->value, 0) << "a bad value leaves the default";
  e.resources().setProblemSink(nullptr);
}

TEST(Templates, IdsParentsAndLayersBeyondTheirRangeAreProblemsNotWrappedNumbers) {
  struct Case {
    const char* object;  // the second object; the first is {"id":1,"name":"Root"}
    const char* problem;
  };
  // 4294967297 and 4294967304 are 1 and 8 once cut to 32 bits.
  const Case cases[] = {
      {R"({"id":4294967297,"name":"Big","parent":1})", "object \"Big\" (id 4294967297): bad id"},
      {R"({"id":-3,"name":"Neg","parent":1})", "object \"Neg\" (id -3): bad id"},
      {R"({"id":2.5,"name":"Half","parent":1})", "object \"Half\" (id 2.5): bad id"},
      {R"({"id":2,"name":"Child","parent":4294967297})", "object \"Child\" (id 2): bad parent 4294967297"},
      {R"({"id":2,"name":"Child","parent":1e20})", "object \"Child\" (id 2): bad parent 1e+20"},
      {R"({"id":2,"name":"Wide","parent":1,"layer":4294967304})",
       "object \"Wide\" (id 2): bad value for \"layer\": 4294967304"},
      {R"({"id":2,"name":"Low","parent":1,"layer":-1})", "object \"Low\" (id 2): bad value for \"layer\": -1"},
      {R"({"id":2,"name":"High","parent":1,"layer":32})", "object \"High\" (id 2): bad value for \"layer\": 32"},
      {R"({"id":2,"name":"Float","parent":1,"layer":8.0})", "object \"Float\" (id 2): bad value for \"layer\": 8.0"},
  };
  for (const Case& c : cases) {
    TestEngine e;
    std::vector<std::string> problems;
    e.resources().setProblemSink(&problems);
    e.resources().registerMemory("Bad/Ids.tpl.json",
                                 std::string(R"({"objects":[{"id":1,"name":"Root"},)") + c.object + "]}");
    auto t = e.resources().load<Template>("Bad/Ids");
    e.resources().setProblemSink(nullptr);
    ASSERT_TRUE(t) << c.object;
    EXPECT_NE(std::find(problems.begin(), problems.end(), std::string("Bad/Ids.tpl.json: ") + c.problem),
              problems.end())
        << c.object << "\n"
        << (problems.empty() ? "(none)" : problems.front());
    // Nothing lands on object 1 or layer 8 by a wrapped number.
    for (const Transform* child : t->root().transform().children()) {
      EXPECT_EQ(child->object().layer(), 0) << c.object;
      EXPECT_EQ(child->object().name().find("Child"), std::string::npos) << "no parent 1 by wrapping: " << c.object;
    }
  }
  // In range, the same fields load without a word.
  TestEngine e;
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  e.resources().registerMemory(
      "Good/Ids.tpl.json",
      R"({"objects":[{"id":1,"name":"Root"},{"id":2147483647,"name":"Max","parent":1,"layer":31}]})");
  auto t = e.resources().load<Template>("Good/Ids");
  e.resources().setProblemSink(nullptr);
  ASSERT_TRUE(t);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(t->root().transform().children().size(), 1u);
  EXPECT_EQ(t->root().transform().children()[0]->object().layer(), 31);
}

TEST(Copies, TakeSerialisedFieldsAndStartRunTimeFieldsAtDefaults) {
  TestEngine e;
  SceneObject* outside = SceneObject::create("outside");
  SceneObject* a = SceneObject::create("A");
  a->transform().setPosition({5, 6, 7});
  auto* ra = a->addComponent<Recorder>();
  ra->value = 5;
  ra->runtimeOnly = 9;
  ra->other = outside;
  SceneObject* kid = SceneObject::create("kid");
  kid->transform().setParent(&a->transform());
  auto* rk = kid->addComponent<Recorder>();
  rk->peer = ra;
  journal().clear();

  SceneObject* c = e.world().instantiate(*a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "A(Clone)");
  EXPECT_EQ(c->transform().position(), (Vec3{5, 6, 7}));
  auto* rc = c->getComponent<Recorder>();
  EXPECT_EQ(rc->value, 5);
  EXPECT_EQ(rc->runtimeOnly, 0);
  EXPECT_EQ(rc->other.get(), outside) << "references outside the copied tree stay";
  Transform* kidCopy = c->transform().find("kid");
  ASSERT_NE(kidCopy, nullptr);
  EXPECT_EQ(kidCopy->object().getComponent<Recorder>()->peer.get(), rc);
  EXPECT_EQ(journal().front(), "A(Clone).awake@0") << "the copy gets its own creation step";
}

}  // namespace

namespace {

TEST(Resources, SubPathsGoToTheirKindsResolver) {
  TestEngine e;
  int calls = 0;
  e.resources().registerSubPathResolver(typeid(TextAsset),
                                        [&](Resources&, std::string_view p) -> std::shared_ptr<void> {
                                          ++calls;
                                          return std::make_shared<TextAsset>(TextAsset{std::string(p)});
                                        });
  auto a = e.resources().load<TextAsset>("Models/dh2#Fuselage");
  auto b = e.resources().load<TextAsset>("MODELS/DH2#fuselage");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "Models/dh2#Fuselage");
  EXPECT_EQ(a, b) << "resolved once, cached without regard to case";
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(e.resources().load<Template>("Planes/Camel#Wing")) << "kinds without a resolver answer none";
}

}  // namespace
