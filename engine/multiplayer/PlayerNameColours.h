#pragma once

#include <imgui.h>

namespace Zorvane3D {

// The colours player names are drawn in: signed-in accounts and guests.
inline const ImVec4 kAccountNameColour(1.0f, 0.82f, 0.24f, 1.0f);
inline const ImVec4 kGuestNameColour(0.78f, 0.80f, 0.84f, 1.0f);

}  // namespace Zorvane3D
