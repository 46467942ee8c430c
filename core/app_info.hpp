// The game's name and version as shown in logs and sent to the server.
#pragma once

#include <string_view>

namespace game {

inline constexpr std::string_view kGameName = "Aerodrome";
// The application version text.
std::string_view applicationVersion();

}  // namespace game
