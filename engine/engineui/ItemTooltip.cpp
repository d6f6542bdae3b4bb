/*
 * Drops a tooltip when the current window lies outside the topmost open modal.
 */
#include "engine/engineui/ItemTooltip.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D {

bool tooltipMayShow() {
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  if (!modal) return true;
  ImGuiWindow* current = ImGui::GetCurrentWindowRead();
  return current && ImGui::IsWindowWithinBeginStackOf(current, modal);
}

void showTooltip(const std::string& text) {
  // Through "%s", a percent sign in `text` shows as typed.
  if (tooltipMayShow()) ImGui::SetTooltip("%s", text.c_str());
}

}  // namespace Zorvane3D
