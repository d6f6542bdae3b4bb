#include "engine/engineui/FieldFocus.h"

#include "engine/engineui/MobileInput.h"

#include <imgui_internal.h>

#include <cstddef>

namespace Zorvane3D {

namespace {

// Long enough for a popup's hidden first frame and a dropped request or two.
constexpr int kFocusFrames = 10;

}  // namespace

void FieldFocus::request() {
  framesLeft = kFocusFrames;
  if (!waiting) {
    held.clear();
    typedNow.clear();
    keptFrame = -1;
  }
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
  // A field that had the keyboard in the last frame takes this frame's typing.
  if (!io.WantTextInput) typedNow.assign(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
}

void FieldFocus::before() {
  if (!waiting) return;
  keepTyping();
  ImGuiIO& io = ImGui::GetIO();
  // Earlier typing goes before this frame's, as it was typed.
  for (std::size_t i = 0; i < held.size(); ++i) {
    io.InputQueueCharacters.insert(io.InputQueueCharacters.Data + i, held[i]);
  }
  ImGui::SetKeyboardFocusHere();
}

void FieldFocus::after() {
  if (!waiting) return;
  if (ImGui::IsItemActive() || --framesLeft <= 0) {
    waiting = false;
    held.clear();
    typedNow.clear();
  }
}

}  // namespace Zorvane3D
