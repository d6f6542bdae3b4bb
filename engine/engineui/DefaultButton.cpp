#include "engine/engineui/DefaultButton.h"

#include "engine/engineui/RecordedWidgets.h"

#include <imgui_internal.h>

namespace Zorvane3D::DefaultButton {

namespace {

// An Enter for the dialog whose window has the id `dialog`, in `frame`.
struct Enter {
  ImGuiID dialog = 0;
  int frame = -1;
};

// Handed on by `pressForLastField`.
Enter held;
// The frame of the last press by Enter: one Enter presses one button.
int pressedFrame = -1;

// The dialog (root window) of the one-line text field that Enter left in
// this frame, null when none did. ImGui's single-line field lets go of the
// keyboard on Enter; a multi-line one keeps it (Enter is a new line there,
// and Ctrl+Enter, which lets go, is not a one-line field's Enter).
const ImGuiWindow* dialogEnterLeft() {
  const ImGuiContext& g = *GImGui;
  const ImGuiID field = g.ActiveIdPreviousFrame;
  if (field == 0 || g.ActiveId == field || !g.ActiveIdPreviousFrameWindow) return nullptr;
  const ImGuiInputTextState& text = g.InputTextState;
  if (text.ID != field || !text.Stb.single_line || !enterPressed(true)) return nullptr;
  return g.ActiveIdPreviousFrameWindow->RootWindow;
}

}  // namespace

bool enterPressed(bool repeat) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), repeat) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), repeat);
}

bool button(const char* label, const ImVec2& size) {
  const bool clicked = RecordedWidgets::button(label, size);
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* window = g.CurrentWindow;
  const int frame = ImGui::GetFrameCount();
  if (clicked || window->SkipItems || (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0 || pressedFrame == frame) {
    return clicked;
  }
  const ImGuiWindow* dialog = window->RootWindow;
  if ((held.frame != frame || held.dialog != dialog->ID) && dialogEnterLeft() != dialog) return false;
  pressedFrame = frame;
  return true;
}

void pressForLastField() {
  const ImGuiContext& g = *GImGui;
  held = Enter{g.CurrentWindow->RootWindow->ID, ImGui::GetFrameCount()};
}

}  // namespace Zorvane3D::DefaultButton
