// Installs preferences and the web client for one engine: SQLite stores in the user's data
// folder and libcurl normally, in-memory stores and a fake client for tests.
#pragma once

namespace eng {

class Engine;

void installPlatformServices(Engine& engine);

}  // namespace eng
