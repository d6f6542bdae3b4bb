#include "engine/engineui/FieldFocus.h"

#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/MobileInput.h"

#include <imgui_internal.h>

#include <cstddef>

namespace Zorvane3D {

namespace {

// Long enough for a popup's hidden first frame and a dropped request or two.
constexpr int kFocusFrames = 10;

// Puts `typed` before this frame's characters, as it was typed before them.
void typeFirst(const std::vector<ImWchar>& typed) {
  ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
  for (std::size_t i = 0; i < typed.size(); ++i) queue.insert(queue.Data + i, typed[i]);
}

// The field keeps its text, the cursor at `at` (or at the end), in view.
void putCursor(ImGuiInputTextState& field, int at) {
  field.Stb.cursor = ImMin(at, field.CurLenW);
  field.ClearSelection();
  field.CursorFollow = true;
}

}  // namespace

void FieldFocus::request() {
  framesLeft = kFocusFrames;
  keepCursor = false;
  if (!waiting) {
    held.clear();
    typedNow.clear();
    keptFrame = -1;
    delivering = false;
    enterHeld = false;
  }
  if (ImGui::GetCurrentContext()) requestFrame = ImGui::GetFrameCount();
  waiting = !MobileInput::isMobileMode();
  if (waiting) keepTyping();
}

void FieldFocus::keepTyping() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || !context->WithinFrameScope) return;
  const int frame = ImGui::GetFrameCount();
  if (frame == keptFrame) return;
  // The last frame's characters are gone from ImGui's queue by now.
  held.insert(held.end(), typedNow.begin(), typedNow.end());
  typedNow.clear();
  keptFrame = frame;
  const ImGuiIO& io = ImGui::GetIO();
  // A field that had the keyboard in the last frame takes this frame's
  // typing, unless it was this one and Enter let go of it.
  if (io.WantTextInput && enterLeftFrame != frame - 1) return;
  typedNow.assign(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
  // ImGui types a frame's text before its keys: Enter comes after it, and
  // goes in as a new line where the field has lines.
  if (frame != requestFrame && DefaultButton::enterPressed(false)) {
    typedNow.push_back('\n');
    enterHeld = true;
  }
}

bool FieldFocus::takesBackAfterEnter() const {
  if (enterLeftFrame < 0 || enterLeftFrame != ImGui::GetFrameCount() - 1 || MobileInput::isMobileMode()) return false;
  // Not from under a dialog that the Enter opened over this one.
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* dialog = g.CurrentWindow->RootWindow;
  if (!g.OpenPopupStack.empty()) return g.OpenPopupStack.back().Window == dialog;
  return g.NavWindow && g.NavWindow->RootWindow == dialog;
}

void FieldFocus::before() {
  if (delivering) {
    // The field has the keyboard: what was typed before goes in now.
    typeFirst(held);
    held.clear();
    return;
  }
  if (!waiting && takesBackAfterEnter()) {
    framesLeft = kFocusFrames;
    held.clear();
    typedNow.clear();
    keptFrame = -1;
    enterHeld = false;
    // That Enter is the field's own, not one typed while it waits.
    requestFrame = enterLeftFrame;
    keepCursor = true;
    waiting = true;
  }
  if (!waiting) return;
  keepTyping();
  typeFirst(held);
  ImGui::SetKeyboardFocusHere();
}

void FieldFocus::after() {
  if (ImGui::IsItemDeactivated() && DefaultButton::enterPressed(true)) {
    const ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetItemID());
    if (field && field->Stb.single_line) {
      enterLeftFrame = ImGui::GetFrameCount();
      enterCursor = field->Stb.cursor;
    }
  }
  if (delivering) {
    delivering = false;
    if (enterHeld) DefaultButton::pressForLastField();
    enterHeld = false;
    return;
  }
  if (!waiting) return;
  if (ImGui::IsItemActive()) {
    waiting = false;
    // A field that took the keyboard at a click types that frame's
    // characters itself; one that took it at the request drops them, and
    // keeps the cursor of its last edit: its text is selected (a multi-line
    // text is kept, the cursor at its end) and all the typing goes in on
    // the next frame.
    if (ImGui::IsItemEdited()) {
      held.clear();
      enterHeld = false;
    } else {
      if (ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetItemID())) {
        // Set as the field takes the keyboard (its copy of the flags is not yet).
        if (!field->Stb.single_line) {
          putCursor(*field, field->CurLenW);
          enterHeld = false;
        } else if (keepCursor) {
          putCursor(*field, enterCursor);
        } else {
          field->SelectAll();
        }
      }
      held.insert(held.end(), typedNow.begin(), typedNow.end());
      delivering = !held.empty();
    }
    typedNow.clear();
    return;
  }
  if (--framesLeft <= 0) {
    waiting = false;
    held.clear();
    typedNow.clear();
    enterHeld = false;
  }
}

}  // namespace Zorvane3D
