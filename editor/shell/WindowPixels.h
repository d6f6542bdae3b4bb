// Tests: the editor's window as last drawn, the panels drawn over it, and
// where an object lies in it.
#pragma once

#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace Zorvane3D::Testing {

inline Ogre::Image windowShot(Zorvane3DEngine& engine) {
  Ogre::RenderWindow& window = *engine.getWindow();
  Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
  return image;
}

// The panels (top-level ImGui windows) drawn over the scene last frame. A
// window without a background that takes no pointer (the 2D gizmo's, which
// draws only its handles) covers nothing.
inline std::vector<ImRect> panelsDrawn() {
  constexpr ImGuiWindowFlags kSeeThrough = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMouseInputs;
  std::vector<ImRect> rects;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!window->Active || (window->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    if ((window->Flags & kSeeThrough) == kSeeThrough) continue;
    rects.push_back(window->Rect());
  }
  return rects;
}

// The window's rectangle over the world bounds of the object's node and all
// below it; empty (inverted) when no corner is before the camera.
inline ImRect objectOnScreen(Zorvane3DEngine& engine, const ZrvBase3D& object) {
  ImRect rect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (!object.getNode() || !engine.getCamera()) return rect;
  for (const Ogre::Vector3& corner : object.getNode()->_getWorldAABB().getAllCorners()) {
    Ogre::Vector2 pixel;
    if (ScreenMapping::projectToWindow(*engine.getCamera(), corner, pixel)) rect.Add(ImVec2(pixel.x, pixel.y));
  }
  return rect;
}

// The sample game's red box and blue ball as lit (samples/FirstGame.xml).
inline bool litRed(const Ogre::ColourValue& c) { return c.r > 0.3f && c.r > 2 * c.g && c.r > 2 * c.b; }
inline bool litBlue(const Ogre::ColourValue& c) { return c.b > 0.3f && c.b > 2 * c.r && c.b > 1.4f * c.g; }

// How many pixels of `rect` that none of the panels `over` covers `counts`
// takes.
template <class Counts>
int pixelsIn(const Ogre::Image& image, const ImRect& rect, const std::vector<ImRect>& over, Counts counts) {
  int found = 0;
  const int width = static_cast<int>(image.getWidth());
  const int height = static_cast<int>(image.getHeight());
  for (int y = std::max(0, static_cast<int>(rect.Min.y)); y < std::min<int>(height, static_cast<int>(rect.Max.y)); ++y) {
    for (int x = std::max(0, static_cast<int>(rect.Min.x)); x < std::min<int>(width, static_cast<int>(rect.Max.x)); ++x) {
      const ImVec2 at(static_cast<float>(x), static_cast<float>(y));
      if (std::any_of(over.begin(), over.end(), [&](const ImRect& panel) { return panel.Contains(at); })) continue;
      found += counts(image.getColourAt(static_cast<std::size_t>(x), static_cast<std::size_t>(y), 0)) ? 1 : 0;
    }
  }
  return found;
}

}  // namespace Zorvane3D::Testing
