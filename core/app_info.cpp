#include "core/app_info.hpp"

namespace game {

std::string_view applicationVersion() { return "0.1.0"; }

}  // namespace game
