#pragma once

#include <OgreRenderQueueListener.h>

namespace Zorvane3D {

// Keeps ImGui in window pixels. OGRE's ImGui overlay divides the viewport
// by the overlay pixel ratio, both when it sizes ImGui's frame and when it
// queues ImGui's geometry, so above ratio 1 it magnifies what ImGui draws
// while clipping it in window pixels: everything past the window's first
// 1/ratio is cut. The engine scales ImGui itself (fonts and style), so OGRE's
// ratio is held at 1 around both steps; anyone else reading it still sees
// the display's ratio.
class ImGuiPixelSpace : public Ogre::RenderQueueListener {
 public:
  // Ogre::ImGuiOverlay::NewFrame with the display size in window pixels.
  static void newFrame();

  // Around the overlay queue group, where OGRE's overlay system queues the
  // ImGui overlay: the scene manager must hold this listener before it.
  void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation,
                          bool& skipThisInvocation) override;
  void renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String& invocation, bool& repeatThisInvocation) override;

 private:
  float heldRatio = 1.0f;
  bool holding = false;
};

}  // namespace Zorvane3D
