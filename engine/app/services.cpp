#include "engine/app/services.hpp"

#include "engine/app/engine.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/gamepads.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/platform/platform_services.hpp"
#include "engine/render/font.hpp"
#include "engine/render/graphics.hpp"

namespace eng {

void installEngineServices(Engine& engine) {
  // One line per module, in the order the frame needs them: input, web, rendering, audio.
  installInputServices(engine);
  installGamepadServices(engine);
  installPlatformServices(engine);
  installRenderServices(engine);
  installTextServices(engine);
  installAudioServices(engine);
}

}  // namespace eng
