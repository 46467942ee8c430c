// SteamManager: the desktop store client integration. This game's builds have no store client,
// so it stays inert: it never initialises and never raises its overlay event.
#pragma once

#include "engine/scene/reflect.hpp"

class SteamManager : public eng::Component {
  ENG_COMPONENT(SteamManager, eng::Component)
 public:
  int gameAppId = 0;  // the store's application number (set on the scene object)

  // Whether the store client started: false in this build.
  [[nodiscard]] static bool Initialized() { return false; }
  // Handlers of the store overlay opening (true) or closing (false). Adding and removing are
  // accepted; the event is never raised in this build.
  using OverlayHandler = void (*)(bool);
  static void AddOverlayActivated(OverlayHandler) {}
  static void RemoveOverlayActivated(OverlayHandler) {}
};
