#include "engine/app/ImGuiPixelSpace.h"

#include <OgreImGuiOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreRenderQueue.h>

namespace Zorvane3D {

namespace {

// OGRE's overlay pixel ratio, 1 until the scope ends.
class UnitOverlayRatio {
 public:
  UnitOverlayRatio() : overlays(Ogre::OverlayManager::getSingletonPtr()) {
    if (!overlays) return;
    ratio = overlays->getPixelRatio();
    overlays->setPixelRatio(1.0f);
  }
  ~UnitOverlayRatio() {
    if (overlays) overlays->setPixelRatio(ratio);
  }
  UnitOverlayRatio(const UnitOverlayRatio&) = delete;
  UnitOverlayRatio& operator=(const UnitOverlayRatio&) = delete;

 private:
  Ogre::OverlayManager* overlays;
  float ratio = 1.0f;
};

}  // namespace

void ImGuiPixelSpace::newFrame() {
  const UnitOverlayRatio unit;
  Ogre::ImGuiOverlay::NewFrame();
}

void ImGuiPixelSpace::renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) {
  auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  if (queueGroupId != Ogre::RENDER_QUEUE_OVERLAY || !overlays || holding) return;
  heldRatio = overlays->getPixelRatio();
  holding = true;
  overlays->setPixelRatio(1.0f);
}

void ImGuiPixelSpace::renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String&, bool&) {
  auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  if (queueGroupId != Ogre::RENDER_QUEUE_OVERLAY || !holding) return;
  holding = false;
  if (overlays) overlays->setPixelRatio(heldRatio);
}

}  // namespace Zorvane3D
