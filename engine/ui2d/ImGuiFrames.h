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

}  // namespace Zorvane3D::Testing
