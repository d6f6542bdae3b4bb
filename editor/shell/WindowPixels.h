// Tests: the editor's window as last drawn, and the panels drawn over it.
#pragma once

#include "engine/core/Zorvane3DEngine.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace Zorvane3D::Testing {

inline Ogre::Image windowShot(Zorvane3DEngine& engine) {
  Ogre::RenderWindow& window = *engine.getWindow();
  Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
  return image;
}

// The panels (top-level ImGui windows) drawn over the scene last frame.
inline std::vector<ImRect> panelsDrawn() {
  std::vector<ImRect> rects;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && !(window->Flags & ImGuiWindowFlags_ChildWindow)) rects.push_back(window->Rect());
  }
  return rects;
}

}  // namespace Zorvane3D::Testing
