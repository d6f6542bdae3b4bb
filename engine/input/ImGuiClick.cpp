#include "engine/input/ImGuiClick.h"

#include <imgui.h>

#include <algorithm>

namespace Zorvane3D::ImGuiClick {

bool releasedAsClick(int button) {
  if (!ImGui::GetCurrentContext() || !ImGui::IsMouseReleased(button)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // A pointer that left the window has no position: that is no click.
  if (!ImGui::IsMousePosValid(&io.MousePos)) return false;
  const float dx = io.MousePos.x - io.MouseClickedPos[button].x;
  const float dy = io.MousePos.y - io.MouseClickedPos[button].y;
  const float travel = std::max(io.MouseDragMaxDistanceSqr[button], dx * dx + dy * dy);
  // ImGui's own drags start at the threshold itself.
  return travel < io.MouseDragThreshold * io.MouseDragThreshold;
}

}  // namespace Zorvane3D::ImGuiClick
