#pragma once

// For tests that draw 2D objects in ImGui frames of their own, on the
// context that OGRE's overlay made.

#include <imgui.h>

namespace Zorvane3D::Testing {

// Gives the context a display, a frame time and its fonts, and keeps it
// from writing imgui.ini into the working folder.
inline void prepareImGuiFrames(ImVec2 display) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = display;
  io.DeltaTime = 1.0f / 60.0f;
  io.Fonts->Build();
}

// A context of the test's own, for tests without an engine's overlay: made
// current and ready for frames, then destroyed with the scope, which gives
// the context that was current back.
class ImGuiContextScope {
 public:
  explicit ImGuiContextScope(ImVec2 display = ImVec2(1280, 720))
      : previous(ImGui::GetCurrentContext()), context(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(context);
    prepareImGuiFrames(display);
  }
  ~ImGuiContextScope() {
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
  }
  ImGuiContextScope(const ImGuiContextScope&) = delete;
  ImGuiContextScope& operator=(const ImGuiContextScope&) = delete;

 private:
  ImGuiContext* previous;
  ImGuiContext* context;
};

}  // namespace Zorvane3D::Testing
