#pragma once

namespace Zorvane3D::ImGuiCapture {

// What ImGui computed in its last frame; false while there is no ImGui
// context (a headless engine).
bool wantsMouse();
bool wantsTextInput();

}  // namespace Zorvane3D::ImGuiCapture
