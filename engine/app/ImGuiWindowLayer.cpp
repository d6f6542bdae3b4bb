#include "engine/app/ImGuiWindowLayer.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D::ImGuiWindowLayer {

void placeOverWindowsBegunSoFar(ImGuiWindow* window) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || !window) return;
  ImVector<ImGuiWindow*>& windows = context->Windows;
  int own = -1;
  int topmost = -1;
  for (int i = 0; i < windows.Size; ++i) {
    const ImGuiWindow* other = windows[i];
    if (other == window) {
      own = i;
      continue;
    }
    // Only root windows are ordered; ImGui's implicit one is begun in every
    // frame and draws nothing.
    const bool root = !(other->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip));
    if (root && !other->IsFallbackWindow && other->LastFrameActive == context->FrameCount) topmost = i;
  }
  if (own < 0) return;
  windows.erase(windows.Data + own);
  // Taking `window` out moved those after it down by one.
  const int at = topmost < 0 ? 0 : (topmost > own ? topmost : topmost + 1);
  windows.insert(windows.Data + at, window);
}

}  // namespace Zorvane3D::ImGuiWindowLayer
