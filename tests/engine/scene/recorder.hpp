// Small test components that record the callbacks they receive, with the frame of each.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "engine/scene/world.hpp"

namespace enginetest {

// One shared journal: "<object>.<callback>@<frame>".
std::vector<std::string>& journal();
void note(const eng::Component& c, const std::string& what);

class Recorder : public eng::Component {
  ENG_COMPONENT(Recorder, eng::Component)
  int value = 0;
  std::string text;
  eng::Ref<eng::SceneObject> other;
  eng::Ref<Recorder> peer;
  int runtimeOnly = 0;  // not a field: copies start at the default
  int pings = 0;
  int lastPing = 0;

  void awake() override { note(*this, "awake"); }
  void onEnable() override { note(*this, "enable"); }
  void start() override { note(*this, "start"); }
  void onDisable() override { note(*this, "disable"); }
  void onDestroy() override { note(*this, "destroy"); }
  void Ping(int v) {
    ++pings;
    lastPing = v;
    note(*this, "ping");
  }
  void Reset() { pings = 0; }
};

// Records update and late update too.
class Ticker : public Recorder {
  ENG_COMPONENT(Ticker, Recorder)
  void update() override { note(*this, "update"); }
  void lateUpdate() override { note(*this, "late"); }
};

}  // namespace enginetest
