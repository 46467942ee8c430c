// EditorCamera: the mission editor's orbit camera. So far only its presence is known to the rest
// of the game: `instance` is the component while the editor scene runs, none elsewhere (world
// builders ask it to tell the editor's preview from a mission).
#pragma once

#include "engine/scene/reflect.hpp"

class EditorCamera : public eng::Component {
  ENG_COMPONENT(EditorCamera, eng::Component)
 public:
  static inline eng::Ref<EditorCamera> instance;

  static void resetStatics() { instance = nullptr; }
  void awake() override { instance = this; }
  void onDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }
};
