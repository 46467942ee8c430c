/*
 * Registers the store number for reflection under the name "gameAppId".
 */
#include "core/steam_manager.hpp"

ENG_REFLECT(SteamManager) { t.field("gameAppId", &SteamManager::gameAppId); }
