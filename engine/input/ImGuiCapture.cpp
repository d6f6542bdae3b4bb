#include "engine/input/ImGuiCapture.h"

#include <Bites/OgreInput.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

namespace Zorvane3D::ImGuiCapture {

namespace {

// The window hit test of ImGui's own hovered-window search, on the windows
// of the last frame (the topmost is last in the list). Inside a frame a
// window's Active flag speaks of this frame, so what it was drawn in the
// last one is WasActive.
bool windowHit(const ImGuiContext& g, const ImVec2& point, const char* apartFrom) {
  const ImVec2 padding = g.Style.TouchExtraPadding;
  const ImVec2 resizePadding = g.IO.ConfigWindowsResizeFromEdges ? g.WindowsHoverPadding : padding;
  for (int i = g.Windows.Size - 1; i >= 0; --i) {
    const ImGuiWindow* window = g.Windows[i];
    const bool drawn = g.WithinFrameScope ? window->WasActive : window->Active;
    if (!drawn || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    if (apartFrom && isWithin(window, apartFrom)) continue;
    ImRect bounds(window->OuterRectClipped);
    const bool fixed =
        window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize);
    bounds.Expand(fixed ? padding : resizePadding);
    if (!bounds.Contains(point)) continue;
    // A window may leave one rectangular hole for what lies under it.
    if (window->HitTestHoleSize.x != 0) {
      const ImVec2 holeMin(window->Pos.x + static_cast<float>(window->HitTestHoleOffset.x),
                           window->Pos.y + static_cast<float>(window->HitTestHoleOffset.y));
      const ImVec2 holeMax(holeMin.x + static_cast<float>(window->HitTestHoleSize.x),
                           holeMin.y + static_cast<float>(window->HitTestHoleSize.y));
      if (ImRect(holeMin, holeMax).Contains(point)) continue;
    }
    return true;
  }
  return false;
}

}  // namespace

bool panelsAt(float x, float y) {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  const ImGuiContext& g = *context;
  // ImGui takes every click while a popup is open (a click outside closes it).
  if (g.OpenPopupStack.Size > 0 || g.MovingWindow) return true;
  if (g.WantCaptureMouseNextFrame == 1) return true;
  return windowHit(g, ImVec2(x, y), nullptr);
}

bool windowAt(float x, float y, const char* apartFrom) {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context && windowHit(*context, ImVec2(x, y), apartFrom);
}

bool isWithin(const ImGuiWindow* window, const char* name) {
  // A popup or child keeps the window it was begun in as its parent.
  for (; window; window = window->ParentWindow) {
    if (std::strcmp(window->Name, name) == 0) return true;
  }
  return false;
}

bool textFieldFocused() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  const ImGuiContext& g = *context;
  if (g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId) return true;
  return g.WantTextInputNextFrame == 1 || g.IO.WantTextInput;
}

bool modalOpen() { return ImGui::GetCurrentContext() && ImGui::GetTopMostPopupModal() != nullptr; }

bool keyTaken(int key) { return textFieldFocused() || (key == OgreBites::SDLK_ESCAPE && modalOpen()); }

}  // namespace Zorvane3D::ImGuiCapture
