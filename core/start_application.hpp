// StartApplication: the start-up object of the first scene.
//
// When created it prepares the process (the encrypting preferences store, the frame rate of the
// build profile, no screen sleep); when started, its task waits one frame and then ten more and
// loads the first real scene: "CloudSave" when the build has a cloud save (this one does),
// otherwise "menu". The load therefore happens eleven frames after the frame the task began in.
#pragma once

#include "engine/scene/reflect.hpp"

class StartApplication : public eng::Component {
  ENG_COMPONENT(StartApplication, eng::Component)
 public:
  // Frames counted after the first wait before the scene load.
  static constexpr int kFramesToWait = 10;

  // The frame rate the build profile asks for: 60 on desktop builds, 30 on the others; 0 for a
  // browser build, which keeps the engine's rate.
  [[nodiscard]] static int ProfileFrameRate();
  // The scene start-up loads: the cloud scene when the cloud save is enabled, else "menu".
  [[nodiscard]] static std::string FirstSceneName();

  void awake() override;
  void start() override;
};
