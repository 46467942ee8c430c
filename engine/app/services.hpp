// Installs the engine's services (renderer, input, audio, web, preferences) for one engine.
// Each module adds one call here; the headless configuration picks the null or fake services.
#pragma once

namespace eng {

class Engine;

void installEngineServices(Engine& engine);

}  // namespace eng
