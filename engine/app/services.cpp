#include "engine/app/services.hpp"

#include "engine/app/engine.hpp"
#include "engine/platform/platform_services.hpp"

namespace eng {

void installEngineServices(Engine& engine) {
  // One line per module, in the order the frame needs them: input, web, rendering, audio.
  installPlatformServices(engine);
}

}  // namespace eng
