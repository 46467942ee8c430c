// Shared pieces of the interface toolkit tests: a probe that records the messages its object
// receives, a fixture that resets the toolkit's static state around each test, and helpers to
// build an interface camera and find the screen pixel of an object.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace uitest {

// "<object>:<message>" for every message a probe received, in order.
std::vector<std::string>& journal();

// Records the toolkit's pointer and layout messages, and the arguments of the call messages.
class MuiProbe : public eng::Component {
  ENG_COMPONENT(MuiProbe, eng::Component)
 public:
  int lastInt = 0;
  std::string lastText;
  eng::Vec3 lastVec{};
  eng::Ref<eng::SceneObject> lastObject;
  int calls = 0;

  void Down() { note("Down"); }
  void Up() { note("Up"); }
  void Click() { note("Click"); }
  void MoveSlider() { note("MoveSlider"); }
  void ContentsChanged() { note("ContentsChanged"); }
  void Ping() { note("Ping"); }
  void TakeInt(int v) { lastInt = v, note("TakeInt"); }
  void TakeText(std::string v) { lastText = std::move(v), note("TakeText"); }
  void TakeVec(eng::Vec3 v) { lastVec = v, note("TakeVec"); }
  void TakeObject(eng::SceneObject* o) { lastObject = o, note("TakeObject"); }

 private:
  void note(const char* what);
};

// Resets every static of the toolkit and its neighbours that a test may have changed.
void resetToolkitStatics();

// A test of the toolkit: the statics are reset before and after, and the engine is headless
// with a 1280 x 720 screen.
class UiTest : public ::testing::Test {
 protected:
  UiTest();
  ~UiTest() override;

  // The interface camera object "MUI_Camera" (orthographic size 5, looking along +z, culling
  // the layer "MUI") with the pointer dispatcher.
  eng::SceneObject* makeUiCamera();
  // A box-shaped interface object under the camera, centred at `pos`, `size` wide and high,
  // with a probe.
  eng::SceneObject* makeBox(const std::string& name, eng::Vec3 pos, eng::Vec2 size = {1, 1});
  // The screen pixel the interface camera shows a world point at.
  [[nodiscard]] eng::Vec2 pixelOf(eng::Vec3 world) const;
  [[nodiscard]] eng::Vec2 pixelOf(const eng::SceneObject& o) const;
  [[nodiscard]] eng::ScriptedInputSource& input() { return eng::input::scripted(); }

  eng::TestEngine e;
};

}  // namespace uitest
