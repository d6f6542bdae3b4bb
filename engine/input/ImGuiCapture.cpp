#include "engine/input/ImGuiCapture.h"

#include <imgui.h>

namespace Zorvane3D::ImGuiCapture {

bool wantsMouse() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

bool wantsTextInput() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

}  // namespace Zorvane3D::ImGuiCapture
