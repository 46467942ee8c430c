// VisibleInDiveMode: shows or hides the interface items below its object with the dive-bombing
// sight (PlaneSteering::IsDiveMode).
//
// With `show` true the items are visible only in dive mode; with false only outside it. The
// rule acts only when dive mode changes, so the other visibility rules of the head-up display
// (the controller prompts, the tutorial conditions) may hide an item in between without being
// overruled every frame. When it shows an item it asks those rules at once whether they keep
// it hidden, and they ask it (UpdateVisibleItem) before they show one.
//
// The items are the renderers and colliders of its object and all its children, collected when
// it starts and again on "ChangedContents" (a prompt sends it when its glyph icon comes or goes).
// Colliders follow only while the in-flight buttons' colliders are on.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Collider;
class Renderer;
}  // namespace eng

class VisibleInDiveMode : public eng::Component {
  ENG_COMPONENT(VisibleInDiveMode, eng::Component)
 public:
  // ---- set in the scene ----
  bool show = true;  // true: visible only in dive mode; false: visible only outside it

  // ---- run time ----
  std::vector<eng::Ref<eng::Renderer>> _renderers;
  std::vector<eng::Ref<eng::Collider>> _colliders;
  bool lastEnable = true;  // the visibility last applied

  // The veto the other visibility rules ask before they show an item: hides it while its
  // visibility disagrees with dive mode.
  void UpdateVisibleItem(eng::Renderer* r) const;
  void UpdateVisibleItem(eng::Collider* c) const;
  // The reflected form of both: a renderer or a collider (anything else is left alone).
  void UpdateVisibleItemOf(eng::Component* item);
  // Collects the renderers and colliders of this object and its children again.
  void ChangedContents();

  void start() override;
  void update() override;

 private:
  [[nodiscard]] bool visibleNow() const;
};
