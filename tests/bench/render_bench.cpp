// Rendering costs.
//  * The renderer's own CPU work per frame (culling, sorting, building the draw list) for
//    2,000 mesh objects and 100 text meshes under the null backend: the target is 2 ms.
//  * A full OpenGL frame of a 200,000-triangle scene at 1280 x 720 without a display, drawn
//    through the renderer and by a minimal hand-written GL loop over the same triangles with
//    the same shader: the renderer should add less than 15 %.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/math/random.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"

using namespace eng;

namespace {

// headless chooses the backend: the CPU benchmark passes true and then casts the backend to
// NullRenderBackend, while the GL scene passes false and needs a real context. The window size has
// to match the glViewport call in BM_GlFrameHandWritten, or the two GL benchmarks would fill
// different numbers of pixels.
EngineConfig config(bool headless) {
  EngineConfig c;
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  c.headless = headless;
  c.fakePlatform = true;
  c.windowWidth = 1280;
  c.windowHeight = 720;
  return c;
}

// The two culling masks are complements, so an object is seen by the world camera or by the
// interface camera, not by both. The interface camera clears depth alone, which keeps the colours
// already drawn. The tag goes to the world camera, which BM_GlFrameHandWritten later fetches
// through Camera::main().
void addCamera(Vec3 pos, bool ui) {
  SceneObject* o = SceneObject::create(ui ? "ui" : "cam");
  o->transform().setPosition(pos);
  auto* cam = o->addComponent<Camera>();
  if (ui) {
    cam->orthographic = true;
    cam->depth = 1;
    cam->clearFlags = CameraClearFlags::Depth;
    cam->cullingMask = LayerMask::of(kLayerMUI);
  } else {
    cam->cullingMask = ~LayerMask::of(kLayerMUI);
    o->setTag("MainCamera");
  }
}

// 2,000 boxes in a field in front of the camera (a quarter of them transparent, some out of
// view so culling has work), 100 text meshes on the interface layer.
void BM_RendererCpuWork(benchmark::State& state) {
  // The benchmark is registered with 0 and 1: 0 leaves the boxes where they are, 1 shifts all of
  // them before each frame.
  const bool moving = state.range(0) != 0;
  Engine engine(config(true));
  addCamera({0, 5, -20}, false);
  addCamera({0, 0, -10}, true);
  SceneObject::create("sun")->addComponent<Light>();
  auto box = Mesh::box();
  auto opaque = std::make_shared<Material>("World/Lit");
  auto glass = std::make_shared<Material>("World/Transparent");
  // The fixed seed gives every run the same layout, so the draw counts and times of two runs can
  // be compared.
  Random rng(3);
  std::vector<Transform*> moved;
  for (int i = 0; i < 2000; ++i) {
    SceneObject* o = SceneObject::create("box" + std::to_string(i));
    o->transform().setPosition({rng.uniform(-60, 60), rng.uniform(-10, 20), rng.uniform(0, 150)});
    o->addComponent<MeshFilter>()->mesh = box;
    // Indices 0, 4, 8 and so on take the transparent material: 500 boxes against 1,500 opaque
    // ones, with just two material objects shared among them.
    o->addComponent<MeshRenderer>()->setSharedMaterial(i % 4 == 0 ? glass : opaque);
    moved.push_back(&o->transform());
  }
  for (int i = 0; i < 100; ++i) {
    SceneObject* o = SceneObject::create("label" + std::to_string(i));
    o->setLayer(kLayerMUI);
    o->transform().setPosition({rng.uniform(-8, 8), rng.uniform(-4, 4), 0});
    auto* t = o->addComponent<TextMesh>();
    t->setCharacterSize(0.1f);
    t->setText("Score " + std::to_string(i * 37));
  }
  engine.world().runFrame(0);  // starts everything, uploads nothing (null backend)
  // This unchecked cast holds only because config(true) asked for a headless engine.
  auto& nb = static_cast<NullRenderBackend&>(Graphics::backend());
  float phase = 0;
  for (auto _ : state) {
    nb.clearRecords();  // what a frame's start does; the record would grow without bound
    if (moving) {
      state.PauseTiming();
      phase += 0.01f;
      // The step itself grows: 0.00001 units in the first iteration, 0.00002 in the second, about
      // 5 units in total after 1,000. The moves run with the timer paused, so what is timed is the
      // rendering that follows changed transforms, not the translate calls.
      for (Transform* t : moved) t->translate({phase * 0.001f, 0, 0}, Space::World);
      state.ResumeTiming();
    }
    Graphics::renderCameras();
  }
  // The records are cleared at the start of each iteration, so this is the draw count of the last
  // frame and not a sum over the run.
  state.counters["draws"] = static_cast<double>(nb.records().size());
  state.counters["renderers"] = static_cast<double>(RendererRegistry::all().size());
}
BENCHMARK(BM_RendererCpuWork)->Arg(0)->Arg(1)->ArgNames({"moving"})->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- GL: the renderer against a hand-written loop ----

constexpr int kSpheres = 100;
constexpr int kSegments = 46;  // 46 * 44 = 2,024 triangles each, 202,400 in all

// Members are destroyed in reverse order, so the matrices and the mesh reference go before the
// engine. ok stays false when there is no GL backend, and callers must check it before using the
// rest.
struct GlScene {
  std::unique_ptr<Engine> engine;
  std::shared_ptr<Mesh> sphere;
  std::vector<Mat4> models;
  bool ok = false;
};

GlScene makeGlScene() {
  // The last argument 0 keeps a driver already set in the environment. This has to come before the
  // Engine is built, since SDL reads the variable when its video part starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GlScene s;
  s.engine = std::make_unique<Engine>(config(false));
  if (Graphics::backend().isNull()) return s;
  addCamera({0, 0, -30}, false);
  SceneObject* sun = SceneObject::create("sun");
  sun->transform().setEulerAngles({40, 30, 0});
  sun->addComponent<Light>();
  s.sphere = Mesh::sphere(kSegments);
  auto material = std::make_shared<Material>("World/Lit");
  material->setColor("_Color", {0.8f, 0.5f, 0.3f, 1});
  // A 10 x 10 wall of overlapping spheres filling the view, as a busy frame would.
  for (int i = 0; i < kSpheres; ++i) {
    SceneObject* o = SceneObject::create("sphere" + std::to_string(i));
    const int column = i % 10, row = i / 10;
    // Columns 0 to 9 give x from -14.4 to 14.4 and rows 0 to 9 give y from -8.1 to 8.1, centred on
    // the camera's axis; depth cycles through 0 to 6.
    o->transform().setPosition({(static_cast<float>(column) - 4.5f) * 3.2f, (static_cast<float>(row) - 4.5f) * 1.8f,
                                static_cast<float>(i % 7)});
    o->transform().setLocalScale({4, 4, 4});
    o->addComponent<MeshFilter>()->mesh = s.sphere;
    o->addComponent<MeshRenderer>()->setSharedMaterial(material);
    // Copied for the hand-written loop. The copies stay right because no sphere moves after this.
    s.models.push_back(o->transform().localToWorldMatrix());
  }
  // One untimed frame, so that starting the components and other first-frame work stay out of the
  // measurements.
  s.engine->world().runFrame(0);
  s.ok = true;
  return s;
}

// Called each iteration as the counterpart of the glFinish in the hand-written loop. The cast is
// valid only after makeGlScene has returned with ok set.
void finishGpu() { static_cast<GlRenderBackend&>(Graphics::backend()).finish(); }

void BM_GlFrameRenderer(benchmark::State& state) {
  GlScene s = makeGlScene();
  if (!s.ok) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  for (auto _ : state) {
    // This runs the whole world frame, so its time includes the engine's other per-frame work,
    // which the hand-written loop does not have.
    s.engine->world().runFrame(0);
    finishGpu();
  }
  state.counters["triangles"] = static_cast<double>(s.sphere->triangleCount() * kSpheres);
}
BENCHMARK(BM_GlFrameRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Attribute locations take effect only at linking, so they are bound before glLinkProgram; 0, 1, 3
// and 5 must agree with the vertex setup in BM_GlFrameHandWritten. Deleting the attached shaders
// merely marks them, and GL frees them together with the program.
GLuint compileProgram(const Shader& shader) {
  auto stage = [](GLenum kind, const std::string& src) {
    GLuint sh = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    return sh;
  };
  GLuint v = stage(GL_VERTEX_SHADER, shader.vertexSource()), f = stage(GL_FRAGMENT_SHADER, shader.fragmentSource());
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, 0, "eng_Position");
  glBindAttribLocation(p, 1, "eng_Normal");
  glBindAttribLocation(p, 3, "eng_Uv");
  glBindAttribLocation(p, 5, "eng_Color");
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// The same spheres, matrices and shader, drawn with the fewest GL calls: one buffer, one
// program, the per-frame uniforms once, one matrix and one draw per sphere.
void BM_GlFrameHandWritten(benchmark::State& state) {
  GlScene s = makeGlScene();
  if (!s.ok) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  Camera* cam = Camera::main();
  const Mesh& m = *s.sphere;
  std::vector<float> data;
  for (std::size_t i = 0; i < m.vertices().size(); ++i) {
    const Vec3 p = m.vertices()[i], n = m.normals()[i];
    const Vec2 uv = m.uv()[i];
    // Eight floats make a 32-byte vertex: position at byte 0, normal at 12, texture coordinates at
    // 24. The attribute pointers below repeat these numbers.
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  GLuint vao = 0, vbo = 0, ibo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo);
  // The vertex array records the index buffer binding, so this must happen while vao is bound; the
  // draw loop then binds vao alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  const auto& idx = m.indices(0);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(24));
  // No array is enabled for attribute 5, so every vertex reads this constant white. The value
  // belongs to the context and not to the vertex array.
  glVertexAttrib4f(5, 1, 1, 1, 1);
  glBindVertexArray(0);

  const GLuint prog = compileProgram(*Shader::find("World/Lit"));
  const GLint uModel = glGetUniformLocation(prog, "eng_Model"), uView = glGetUniformLocation(prog, "eng_View"),
              uProj = glGetUniformLocation(prog, "eng_Projection");
  // Read once, because neither the camera nor its projection changes during the loop.
  const Mat4 view = cam->worldToCameraMatrix(), proj = cam->projectionMatrix();
  const Light* sun = Light::sun();
  const Vec3 dir = sun->direction();
  const Color sc = sun->color * sun->intensity, amb = RenderSettings::ambientLight();
  GLuint white = 0;
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  // A 1 x 1 image is its own complete mipmap chain, so the texture can be sampled with the default
  // filter and no further levels. Its white leaves a colour multiplied by it unchanged.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  Window* window = RenderPipeline::instance()->window();

  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1280, 720);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // glClear obeys the depth mask, so depth writing must be on before the clear below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClearColor(0.19f, 0.30f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(prog);
    glUniformMatrix4fv(uView, 1, GL_FALSE, view.m);
    glUniformMatrix4fv(uProj, 1, GL_FALSE, proj.m);
    glUniform4f(glGetUniformLocation(prog, "_MainTex_ST"), 1, 1, 0, 0);
    // The same colour that makeGlScene gives the material, so both benchmarks shade alike.
    glUniform4f(glGetUniformLocation(prog, "_Color"), 0.8f, 0.5f, 0.3f, 1);
    glUniform4f(glGetUniformLocation(prog, "_ColorSun"), sc.r, sc.g, sc.b, 1);
    glUniform4f(glGetUniformLocation(prog, "_SunDir"), dir.x, dir.y, dir.z, 0);
    glUniform4f(glGetUniformLocation(prog, "eng_Ambient"), amb.r, amb.g, amb.b, 1);
    glUniform1f(glGetUniformLocation(prog, "_FogLength"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    glUniform1i(glGetUniformLocation(prog, "_MainTex"), 0);
    glBindVertexArray(vao);
    for (const Mat4& model : s.models) {
      glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    // The swap and the wait for the GPU are inside the timed part, as presenting and finishing are
    // in BM_GlFrameRenderer; without the wait only the submission of commands would be timed.
    window->swap();
    glFinish();
  }
  // These calls need the GL context, which lives until s is destroyed at the end of the function.
  glDeleteTextures(1, &white);
  glDeleteProgram(prog);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
  state.counters["triangles"] = static_cast<double>(m.triangleCount() * kSpheres);
}
BENCHMARK(BM_GlFrameHandWritten)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
