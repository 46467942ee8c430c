// The interface toolkit's messages, named once with their argument types.
//
// Interface objects never call each other for pointer events or relayouts: they send one of
// these named messages to a scene object, and every component of that object with an operation
// of the same name answers it (a component without one ignores it). Senders and receivers use
// the constants below, so a misspelt name fails to compile instead of going unanswered.
#pragma once

#include <string>

#include "engine/math/vec.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"

namespace mui_msg {

// Pointer dispatch: a press began on the object, it was released, a slider is being moved,
// the press ended over the same object (or a button fired).
inline constexpr eng::MessageDef<> Down{"Down"};
inline constexpr eng::MessageDef<> Up{"Up"};
inline constexpr eng::MessageDef<> MoveSlider{"MoveSlider"};
inline constexpr eng::MessageDef<> Click{"Click"};
// The gamepad's confirm on a text field.
inline constexpr eng::MessageDef<> ControllerClick{"ControllerClick"};
// Relayout of a text whose content changed: wrap, cut, shrink and shadow it again.
inline constexpr eng::MessageDef<> TextChanged{"TextChanged"};
// Re-wrap a text at once.
inline constexpr eng::MessageDef<> BreakNow{"BreakNow"};
// A panel's scale was changed by code: rebuild its sliced mesh and refit its texts.
inline constexpr eng::MessageDef<> Calculate{"Calculate"};
// An anchored object moved, or a scroll area's contents changed.
inline constexpr eng::MessageDef<> ContentsChanged{"ContentsChanged"};
// Settings of click actions and buttons.
inline constexpr eng::MessageDef<int> MUI_SetParam{"MUI_SetParam"};
inline constexpr eng::MessageDef<std::string> SetUrl{"SetUrl"};
inline constexpr eng::MessageDef<bool> SetEnabled{"SetEnabled"};
inline constexpr eng::MessageDef<bool> SetDisabled{"SetDisabled"};

}  // namespace mui_msg
