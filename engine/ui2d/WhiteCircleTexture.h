#pragma once

#include <imgui.h>

namespace Zorvane3D {

// The image of the on-screen controls ("white_circle.png" of the "General"
// group) as an ImGui texture id. Null without a render system or when the
// file fails to load; failures are logged once until the file loads again.
ImTextureID loadWhiteCircleTexture();

}  // namespace Zorvane3D
