// ShowWhenScriptCondition: shows or hides an interface object by the answer of a condition
// callback, a component operation named "Condition_<...>" on some screen controller, asked by
// named message.
//
// The condition passes its parameter in `param` of a ShowWhenScriptConditionResult and reads the
// answer from `ret`; a receiver without the operation (or no receiver at all) leaves it false,
// so the object is hidden. Hiding switches off the renderers and colliders of the object and of
// its descendants, except the parts below another ShowWhenScriptCondition (they follow their own
// condition), and remembers exactly what it switched off, so showing again restores only that.
// With `destroyIfNotShow` a false answer destroys the object instead.
//
// The object is tested when created (only with destroyIfNotShow), each time it is enabled, and
// then every 0.2 s, starting `checkDelaySec` after it first became active.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Collider;
class Renderer;
}  // namespace eng

// The argument of every condition callback.
struct ShowWhenScriptConditionResult {
  std::string param;  // the condition's callback parameter; empty by default
  bool ret = false;   // the answer
};

// The renderers and colliders a visibility condition switched off, so that it switches back on
// exactly those (items destroyed in the meantime are skipped).
struct SwitchedOffItems {
  std::vector<eng::Ref<eng::Collider>> colliders;
  std::vector<eng::Ref<eng::Renderer>> renderers;

  // Switches `c` off and remembers it.
  void switchOff(eng::Collider* c);
  void switchOff(eng::Renderer* r);
  // Enables every remembered item that still exists and forgets them all. With
  // keepHiddenAnchors, a renderer whose object carries an interface anchor marker with
  // `hideOnStart` stays off (the marker mesh must never show).
  void restore(bool keepHiddenAnchors);
  void clear() {
    colliders.clear();
    renderers.clear();
  }
};

class ShowWhenScriptCondition : public eng::Component {
  ENG_COMPONENT(ShowWhenScriptCondition, eng::Component)
 public:
  // Seconds between two periodic tests.
  static constexpr float kCheckInterval = 0.2f;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> callbackObject;  // receives the named message
  std::string callbackFunction;               // the callback's name ("Condition_...")
  std::string callbackParam;                  // passed in `param`
  bool destroyIfNotShow = false;
  float checkDelaySec = 0;  // extra wait before the first periodic test

  // ---- run time ----
  bool currEnabled = true;  // the state applied last
  SwitchedOffItems switchedOff;
  float lastCheckTime = 0;  // game time of the last periodic test (or the delayed start)

  // Asks the callback; false when there is no callback object or nobody answers.
  [[nodiscard]] bool Answer() const;
  // Tests now, as the periodic test does.
  void UpdateShowCondition();

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;

 private:
  void test(bool fromEnable);
  void hideNow();
};
