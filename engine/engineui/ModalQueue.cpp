#include "engine/engineui/ModalQueue.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D::ModalQueue {

bool modalUp() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Popups below the current level are the ones being drawn around us.
  for (int level = g.BeginPopupStack.Size; level < g.OpenPopupStack.Size; ++level) {
    const ImGuiPopupData& popup = g.OpenPopupStack[level];
    // A popup opened this frame has no window until it is begun: it counts.
    if (!popup.Window || (popup.Window->Flags & ImGuiWindowFlags_Modal)) return true;
  }
  return false;
}

bool openWhenDue(const char* popupId, bool& requested) {
  if (!requested && (ImGui::IsPopupOpen(popupId) || modalUp())) return false;
  ImGui::OpenPopup(popupId);
  requested = false;
  return true;
}

void close(const char* popupId) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = g.CurrentWindow->GetID(popupId);
  for (int level = g.BeginPopupStack.Size; level < g.OpenPopupStack.Size; ++level) {
    if (g.OpenPopupStack[level].PopupId == id) {
      ImGui::ClosePopupToLevel(level, true);
      return;
    }
  }
}

}  // namespace Zorvane3D::ModalQueue
