#pragma once

#include <imgui.h>

namespace Zorvane3D {

// The amber of a caution: something went through, but not quite as asked
// (an export that left files out, a conversation grown long, a retry
// pending). Between a success's green and a failure's red.
inline const ImVec4 kCautionColour{1.0f, 0.8f, 0.3f, 1.0f};

}  // namespace Zorvane3D
