// Materials and shaders: renderer-owned copies, parameters the shaders declare, queues and
// blending read from the shader files, the fallback level, and ".mat.json" content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/app/test_engine.hpp"
#include "engine/render/texture.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

// These tests follow a material's values from their sources to the draw: defaults and queues
// parsed from shader text, overrides set in code or read from JSON, and the private copies
// renderers make on demand. Content tests register their files in memory and load them through the
// engine's resources, some with a problem sink attached for just the load. Shader globals and the
// maximum level are static state rather than part of a material, so the tests that change them put
// them back before ending.
class Materials : public ::testing::Test {
 protected:
  TestEngine e;
};

TEST_F(Materials, InstanceIsAPrivateCopyAndTheSharedOneStaysUntouched) {
  makeCamera("cam");
  auto hull = makeMaterial("World/Lit", "Hull");
  hull->setColor("_Color", Color::red());
  auto* mine = makeRenderer("mine", hull, {0, 0, 5});
  auto* other = makeRenderer("other", hull, {0, 0, 6});

  // The first material() call copies the shared material and makes the renderer draw with the
  // copy. Later calls return the same pointer, so changes made through it persist.
  auto inst = mine->material();
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(inst, hull);
  EXPECT_EQ(inst->name, "Hull (Instance)");
  EXPECT_EQ(mine->material(), inst) << "one copy, made on first access";
  EXPECT_EQ(inst->color(), Color::red()) << "the copy starts with the shared values";
  inst->setColor("_Color", Color::blue());
  // An override on the copy must not reach the shared material, whose queue is checked to be still
  // 2000 below.
  inst->setRenderQueue(2100);

  EXPECT_EQ(hull->name, "Hull");
  EXPECT_EQ(hull->color(), Color::red());
  EXPECT_EQ(hull->renderQueue(), 2000);
  // This has to be read before material() is called on the same renderer, because that call is
  // what makes the copy.
  EXPECT_EQ(other->sharedMaterial(), hull);
  EXPECT_EQ(other->material()->name, "Hull (Instance)") << "each renderer gets its own";
  EXPECT_NE(other->material(), inst);

  e.step();
  // Both renderers now draw with copies of the same name, so the queues tell them apart. "other"
  // at z 6 comes first with 2000, and "mine" follows with 2100 although it is nearer at z 5.
  ASSERT_EQ(nullBackend().records().size(), 2u);
  EXPECT_EQ(nullBackend().records()[0].material, "Hull (Instance)");
  EXPECT_EQ(nullBackend().records()[0].queue, 2000);
  EXPECT_EQ(nullBackend().records()[1].queue, 2100);
}

TEST_F(Materials, MaterialsListCopiesEverySlotOnce) {
  auto* r = makeRenderer("r", makeMaterial("World/Lit", "a"));
  // This replaces the single material given at creation with two slots that use different shaders,
  // so a copy landing in the wrong slot would show in its name and shader.
  r->setSharedMaterials({makeMaterial("World/Lit", "a"), makeMaterial("UI/Unlit", "b")});
  const auto first = r->materials();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1]->name, "b (Instance)");
  EXPECT_EQ(first[1]->shader()->name(), "UI/Unlit");
  // Comparing the vectors compares pointers: a second call must return the same copies, not equal
  // new ones.
  EXPECT_EQ(r->materials(), first);
  // material() is slot 0 of the same set, so mixing the two accessors does not produce a second
  // copy.
  EXPECT_EQ(r->material(), first[0]);
  // Assigning shared materials again starts over: the next access copies the new ones.
  r->setSharedMaterial(makeMaterial("World/Lit", "c"));
  EXPECT_EQ(r->material()->name, "c (Instance)");
}

TEST_F(Materials, PropertiesAreWhatTheShaderDeclaresOrWhatWasSet) {
  Material lit("World/Lit");
  ASSERT_TRUE(lit.shader()->isSupported());
  EXPECT_TRUE(lit.hasProperty("_Color"));
  EXPECT_TRUE(lit.hasProperty("_MainTex"));
  EXPECT_TRUE(lit.hasProperty("_FogLength"));
  EXPECT_FALSE(lit.hasProperty("_ClipMinX"));
  // Names the engine fills in itself, such as eng_Model and the scale and offset uniform
  // _MainTex_ST, are kept out of the parameter list. Scale and offset are reached through the
  // texture calls further down.
  EXPECT_FALSE(lit.hasProperty("eng_Model")) << "engine-supplied uniforms are not parameters";
  EXPECT_FALSE(lit.hasProperty("_MainTex_ST"));
  EXPECT_EQ(lit.getColor("_Color"), Color::white()) << "declared default";
  // Reading a colour that is neither declared nor set gives clear, not an error and not the white
  // default of _Color.
  EXPECT_EQ(lit.getColor("_Unknown"), Color::clear());
  // Setting an undeclared name stores it on this material, and from then on hasProperty() reports
  // it.
  lit.setFloat("_Custom", 2.5f);
  EXPECT_TRUE(lit.hasProperty("_Custom"));
  EXPECT_FLOAT_EQ(lit.getFloat("_Custom"), 2.5f);
  Material ui("UI/Unlit");
  EXPECT_FLOAT_EQ(ui.getFloat("_buttonAlpha"), 1.0f);
  EXPECT_EQ(ui.getTextureScale("_MainTex"), (Vec2{1, 1}));
  // Offset and scale belong to the texture's name, and no texture has to be assigned before they
  // can be set or read.
  ui.setTextureOffset("_MainTex", {0.25f, 0});
  EXPECT_EQ(ui.getTextureOffset("_MainTex"), (Vec2{0.25f, 0}));
}

struct ShaderCase {
  const char* name;
  int queue;
  BlendMode blend;
  bool zwrite;
};

// Deriving from Materials gives each shader case its own engine, so the built-in shaders are
// looked up with one alive.
class BuiltInShaders : public Materials, public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(BuiltInShaders, DeclareQueueAndBlending) {
  const ShaderCase& c = GetParam();
  auto s = Shader::find(c.name);
  ASSERT_TRUE(s->isSupported()) << c.name;
  EXPECT_EQ(s->renderQueue(), c.queue) << c.name;
  EXPECT_EQ(s->blend(), c.blend) << c.name;
  EXPECT_EQ(s->depthWrite(), c.zwrite) << c.name;
  EXPECT_NE(s->param("_MainTex"), nullptr) << c.name;
  // A material with no queue of its own reports the queue of its shader.
  EXPECT_EQ(Material(s).renderQueue(), c.queue);
}

// In this table queue 2000 goes with depth writing and no blending, and queue 3000 with blending
// and no depth writing. A new transparent shader that writes depth would hide the surfaces drawn
// behind it later.
INSTANTIATE_TEST_SUITE_P(All, BuiltInShaders,
                         ::testing::Values(ShaderCase{"World/Lit", 2000, BlendMode::Off, true},
                                           ShaderCase{"World/Unlit", 2000, BlendMode::Off, true},
                                           ShaderCase{"World/Transparent", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"UI/Unlit", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"UI/UnlitClip", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"Text", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"TextClip", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"Particles/Alpha", 3000, BlendMode::Alpha, false},
                                           ShaderCase{"Particles/Additive", 3000, BlendMode::Additive, false}));

TEST_F(Materials, ShaderHeaderAndUniformDefaultsAreParsed) {
  // The settings are comments ahead of #version. The second "queue: 1" stands after that line and
  // must not replace 2600. _Gain appears in both sources but has a default in the first alone,
  // which tests that the repeat neither adds an entry nor loses the 0.5.
  Shader s("Test/Parsed",
           "// Test/Parsed: a made-up shader\n// queue: 2600\n// blend: additive\n// zwrite: on\n// cull: off\n"
           "#version 330 core\n// queue: 1 (after the header: ignored)\nuniform mat4 eng_Model;\nuniform float _Gain; "
           "// = 0.5\n"
           "uniform vec4 _TintColor; // = 0.1 0.2 0.3\nuniform vec4 _Offsets[4];\nvoid main() {}\n",
           "#version 330 core\nuniform sampler2D _Mask;\nuniform float _Gain;\nvoid main() {}\n");
  EXPECT_EQ(s.renderQueue(), 2600);
  EXPECT_EQ(s.blend(), BlendMode::Additive);
  EXPECT_TRUE(s.depthWrite());
  EXPECT_FALSE(s.cullBack());
  // The four are _Gain, _TintColor, _Offsets and _Mask. eng_Model is dropped, the repeated _Gain
  // counts once, and the array is one parameter with size 4.
  ASSERT_EQ(s.params().size(), 4u) << "each name once, engine uniforms left out";
  EXPECT_FLOAT_EQ(s.param("_Gain")->defaultValue.x, 0.5f);
  EXPECT_EQ(s.param("_TintColor")->type, ShaderParamType::Color);
  // The declared default has three numbers, so the fourth is filled in as 1, which makes the
  // colour opaque.
  EXPECT_EQ(s.param("_TintColor")->defaultValue, (Vec4{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_EQ(s.param("_Offsets")->arraySize, 4);
  EXPECT_EQ(s.param("_Mask")->type, ShaderParamType::Texture);
}

TEST_F(Materials, UnknownShaderIsReportedAndStillUsable) {
  Material m("No/Such");
  // A failed lookup still yields a shader object, so callers need no null check. It is marked
  // unsupported and has the ordinary opaque queue 2000.
  EXPECT_FALSE(m.shader()->isSupported());
  EXPECT_EQ(m.renderQueue(), 2000);
  EXPECT_EQ(e.log().count("Shader \"No/Such\" not found; it draws in the error colour"), 1u);
  // The second material reuses the result of the first lookup, so the log still holds one message
  // for this name.
  Material again("No/Such");
  EXPECT_EQ(e.log().countContaining("No/Such"), 1u) << "looked up once, reported once";
}

TEST_F(Materials, MaximumLevelSelectsTheFallback) {
  auto lit = Shader::find("World/Lit");
  EXPECT_EQ(Shader::globalMaximumLevel(), 300);
  // Addresses are compared, so within the limit effective() must return the shader itself and not
  // an equal copy.
  EXPECT_EQ(&lit->effective(), lit.get());
  // A limit of 100 is too low for World/Lit, so effective() passes on to its fallback,
  // World/Unlit. The shader object stays the same, and raising the limit again brings it back, so
  // the choice is not fixed at first use.
  Shader::setGlobalMaximumLevel(100);
  EXPECT_EQ(lit->effective().name(), "World/Unlit");
  Shader::setGlobalMaximumLevel(300);
  EXPECT_EQ(&lit->effective(), lit.get());
}

TEST_F(Materials, GlobalsReadBackAndClear) {
  EXPECT_FALSE(Shader::hasGlobal("_FogLength"));
  Shader::setGlobalFloat("_FogLength", 300);
  Shader::setGlobalColor("_ColorFog", {0.5f, 0.6f, 0.7f, 1});
  EXPECT_TRUE(Shader::hasGlobal("_FogLength"));
  EXPECT_FLOAT_EQ(Shader::getGlobalFloat("_FogLength"), 300);
  EXPECT_EQ(Shader::getGlobalColor("_ColorFog"), (Color{0.5f, 0.6f, 0.7f, 1}));
  // Clearing removes the names themselves, so hasGlobal() turns false again instead of reporting a
  // zero value.
  Shader::clearGlobals();
  EXPECT_FALSE(Shader::hasGlobal("_FogLength"));
}

TEST(MaterialContent, LoadsEveryKindOfValueAndReportsBadOnes) {
  TestEngine e;
  // A real PNG made by the engine's own writer, served from memory.
  const auto png = std::filesystem::temp_directory_path() / "aerodrome-material-test.png";
  Texture2D img(2, 2);
  img.setPixel(1, 1, Color::red());
  ASSERT_TRUE(img.encodeToPngFile(png.string()));
  // Binary mode keeps the PNG bytes unchanged on platforms that translate line endings in text
  // streams.
  std::ifstream in(png, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The bytes are already in the string stream. With the file gone, the texture load below has to
  // use the registered copy.
  std::filesystem::remove(png);
  e.resources().registerMemory("Textures/Check.png", bytes.str());
  // The values cover each accepted form: a colour as three numbers gets alpha 1, a colour as hex
  // text carries its own alpha (80 hex is 128, so 128/255), and a texture entry adds offset and
  // scale. "wobble" is no known key and must give the one problem without stopping the load.
  e.resources().registerMemory("Materials/Hull.mat.json", R"({
      "shader": "World/Lit", "queue": 2200,
      "floats": {"_Gloss": 0.25},
      "colors": {"_Color": [0.5, 0.25, 1], "_Rim": "FF000080"},
      "vectors": {"_Wind": [1, 2, 3, 4]},
      "textures": {"_MainTex": {"res": "Textures/Check", "offset": [0.5, 0], "scale": [2, 2]}},
      "wobble": 3})");
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  // The path is in lower case while the file was registered as "Materials/Hull". Lookup ignores
  // case, and the material's name comes from the registered path.
  auto m = e.resources().load<Material>("materials/hull");
  // The sink is a pointer to a local vector, so it is detached as soon as the load is done and
  // cannot outlive it.
  e.resources().setProblemSink(nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "Hull");
  EXPECT_EQ(m->shader()->name(), "World/Lit");
  EXPECT_EQ(m->renderQueue(), 2200);
  EXPECT_FLOAT_EQ(m->getFloat("_Gloss"), 0.25f);
  EXPECT_EQ(m->getColor("_Color"), (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_TRUE(near(m->getColor("_Rim"), Color{1, 0, 0, 128 / 255.0f}, 1e-6f));
  EXPECT_EQ(m->getVector("_Wind"), (Vec4{1, 2, 3, 4}));
  // mainTexture() returns the base type, so reading pixels needs the cast, which also proves that
  // an image was loaded.
  auto tex = std::dynamic_pointer_cast<Texture2D>(m->mainTexture());
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->getPixel(1, 1), Color::red());
  EXPECT_EQ(m->getTextureOffset("_MainTex"), (Vec2{0.5f, 0}));
  EXPECT_EQ(m->getTextureScale("_MainTex"), (Vec2{2, 2}));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"wobble\""), std::string::npos) << problems[0];
  // The same file as a Texture (base type) is the same cached object.
  EXPECT_EQ(e.resources().load<Texture>("Textures/Check").get(), static_cast<Texture*>(tex.get()));
  // The first load used another spelling of the path, so the cache must treat both as one key.
  EXPECT_EQ(e.resources().load<Material>("Materials/Hull"), m) << "cached";
}

TEST(MaterialContent, NumbersBeyondTheirTypeAreReportedInsteadOfWrapping) {
  struct Case {
    // The number is kept as text because some cases fit no int. It is pasted into the JSON as it
    // stands and compared as text after loading.
    const char* queue;
    bool loads;
  };
  // 4294969496 is 2200 once cut to 32 bits; 18446744073709551615 is -1 as a signed 64-bit int.
  const Case cases[] = {{"4294969496", false},
                        {"18446744073709551615", false},
                        {"-2147483649", false},
                        {"2147483647", true},
                        {"-2147483648", true}};
  for (const Case& c : cases) {
    // A new engine for each case keeps the cached "Materials/Q" of the previous case from being
    // returned.
    TestEngine e;
    // The largest float is about 3.4e38, so 1e300 and -1e39 do not fit while 3e38 does.
    e.resources().registerMemory("Materials/Q.mat.json",
                                 std::string(R"({"shader": "World/Unlit", "queue": )") + c.queue +
                                     R"(, "floats": {"_Big": 1e300, "_Small": -1e39, "_Ok": 3e38}})");
    std::vector<std::string> problems;
    e.resources().setProblemSink(&problems);
    auto m = e.resources().load<Material>("Materials/Q");
    e.resources().setProblemSink(nullptr);
    ASSERT_NE(m, nullptr) << c.queue;
    // Counts the problems that contain the given text, so the checks do not depend on the order or
    // full wording of the messages.
    const auto reported = [&](std::string_view part) {
      return std::count_if(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    // A queue out of range is reported once and left unset, while the material still loads with
    // its other values. Both ends of the 32-bit range are accepted, and -2147483649, one below it,
    // is not.
    EXPECT_EQ(reported("\"queue\" must be a whole number"), c.loads ? 0 : 1) << c.queue;
    if (c.loads)
      EXPECT_EQ(std::to_string(m->renderQueue()), c.queue);
    else
      EXPECT_NE(m->renderQueue(), 2200) << "no wrapped queue: " << c.queue;
    EXPECT_EQ(reported("float \"_Big\": bad value"), 1) << c.queue;
    EXPECT_EQ(reported("float \"_Small\": bad value"), 1) << c.queue;
    EXPECT_FLOAT_EQ(m->getFloat("_Ok"), 3e38f);
    // Two bad floats make 2 problems, and a bad queue makes 3. The exact total also shows that
    // "_Ok" was not reported.
    EXPECT_EQ(problems.size(), c.loads ? 2u : 3u) << c.queue;
  }
}

TEST(MaterialContent, RendererFieldsTakeMaterialsAndBuiltInMeshes) {
  TestEngine e;
  e.resources().registerMemory("Materials/Red.mat.json",
                               R"({"shader": "World/Unlit", "colors": {"_Color": [1, 0, 0]}})");
  e.resources().registerMemory("Scenes/One.scene.json", R"({"objects":[
      {"id":1,"name":"cam","components":[{"type":"Camera"}]},
      {"id":2,"name":"a","position":[0,0,5],"components":[{"type":"MeshFilter","mesh":"builtin:box"},
                                                   {"type":"MeshRenderer","materials":["Materials/Red"]}]},
      {"id":3,"name":"b","position":[1,0,5],"components":[{"type":"MeshFilter","mesh":"BUILTIN:Box"},
                                                   {"type":"MeshRenderer","materials":["Materials/Red"]}]}]})");
  ASSERT_TRUE(e.loadSceneNow("One"));
  auto* a = e.world().find("a")->getComponent<MeshFilter>();
  auto* b = e.world().find("b")->getComponent<MeshFilter>();
  ASSERT_NE(a->mesh, nullptr);
  // The scene spells the mesh "builtin:box" and "BUILTIN:Box". Both must give the same pointer, so
  // a change to this mesh would show on each object using it.
  EXPECT_EQ(a->mesh, b->mesh) << "built-in meshes are shared resources";
  // Six faces with four corners each: corners are not shared between faces, so each face can keep
  // its own flat normal.
  EXPECT_EQ(a->mesh->vertexCount(), 24);
  EXPECT_EQ(e.world().find("a")->getComponent<MeshRenderer>()->sharedMaterial()->name, "Red");
  e.step();
  EXPECT_EQ(drawnBy("cam").size(), 2u);
}

}  // namespace
