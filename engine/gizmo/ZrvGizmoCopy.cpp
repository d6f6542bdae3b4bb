// Copy arrows: six arrows, two per axis. A left click on one asks whoever
// listens for event 17 to copy the attached object in the arrow's
// direction; the gizmo itself copies nothing and starts no drag.
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvGizmoCopyEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreSceneNode.h>

namespace Zorvane3D {

namespace {

// The arrows standing along the gizmo's X and Z axes, which the z flip's
// half turn puts on the other side.
constexpr int kTurnedByFlip[] = {0, 1, 4, 5};

}  // namespace

// Fills copyArrows in the fixed order +X, -X, +Y, -Y, +Z, -Z. kTurnedByFlip picks arrows by these
// indices, so reordering the table means changing that list too.
void ZrvGizmo::buildSmartCopyGizmo() {
  struct Arrow {
    Ogre::Vector3 rotation;
    Ogre::ColourValue colour;
    Ogre::Vector3 direction;
    const char* name;
  };
  const Ogre::ColourValue red(1, 0, 0, 0.5f);
  const Ogre::ColourValue green(0, 1, 0, 0.5f);
  const Ogre::ColourValue blue(0, 0, 1, 0.5f);
  // The X and Z rotations fit the scene with the z flip on. CopyXPos is turned 180 degrees about Z
  // and so points to -X; with the flip off, placeCopyArrows gives it a half turn about Y, which
  // brings it to +X. The Y arrows need no such turn.
  const Arrow arrows[6] = {
      {{0, 0, 180}, red, {1, 0, 0}, "CopyXPos"},  {{0, 0, 0}, red, {-1, 0, 0}, "CopyXNeg"},
      {{0, 0, 90}, green, {0, 1, 0}, "CopyYPos"}, {{0, 0, -90}, green, {0, -1, 0}, "CopyYNeg"},
      {{0, 90, 0}, blue, {0, 0, 1}, "CopyZPos"},  {{0, -90, 0}, blue, {0, 0, -1}, "CopyZNeg"},
  };
  for (int i = 0; i < 6; ++i) {
    copyArrows[i] = buildCopyArrow(arrows[i].rotation, arrows[i].colour, arrows[i].direction, arrows[i].name);
    // Kept before any placement, so that placeCopyArrows starts from the same orientation at each
    // change and half turns never add up.
    copyArrowBaseOrientation[i] = copyArrows[i]->getNode()->getOrientation();
  }
}

std::shared_ptr<ZrvPointLine3D> ZrvGizmo::buildCopyArrow(const Ogre::Vector3& rotation, const Ogre::ColourValue& colour,
                                                         const Ogre::Vector3& direction, const std::string& name) {
  auto arrow = std::make_shared<ZrvPointLine3D>(100.0f, Ogre::Vector3::ZERO, rotation, colour, 2.0f, false, true);
  // The listeners hold the arrow weakly: it holds them.
  const std::weak_ptr<ZrvPointLine3D> weakArrow = arrow;
  const Ogre::ColourValue hoverColour = GizmoGeometry::hover(colour);
  addHandle(
      *arrow, name.c_str(), GizmoCopyArrow, false,
      [this, direction](std::shared_ptr<ZrvMouseEvent> event) { onCopyArrowMousePressed(direction, event); },
      [weakArrow, colour](std::shared_ptr<ZrvMouseEvent>) {
        // Not gated by enabled or by the mode, so an arrow lit before a switch can still go back
        // to its plain colour.
        if (const auto line = weakArrow.lock()) line->setColor(colour);
      },
      [this, weakArrow, colour, hoverColour](std::shared_ptr<ZrvMouseEvent> event) {
        const auto line = weakArrow.lock();
        if (!line || !enabled || !event || (gizmoType != GizmoType::Copy && gizmoType != GizmoType::SmartCopy)) return;
        const bool over = engine->isEntityUnderScreenPoint(event->getX(), event->getY(), line.get(), GizmoCopyArrow,
                                                           true, 0, false);
        line->setColor(over ? hoverColour : colour);
      });
  return arrow;
}

// Sends the direction as the table lists it, in the object's own axes; a listener has to turn it
// by the object's orientation to get a world direction. The null test on the event comes before
// acceptsPress, which is handed it.
void ZrvGizmo::onCopyArrowMousePressed(const Ogre::Vector3& direction, const std::shared_ptr<ZrvMouseEvent>& event) {
  ZrvBase3D* object = getAttachedObj();
  if (!enabled || !event || !object || (gizmoType != GizmoType::Copy && gizmoType != GizmoType::SmartCopy)) return;
  if (!acceptsPress(event)) return;
  // Read at the press, so Shift pressed later does not count. Without a keyboard the answer is no.
  const bool repeatCountRequested = keyboard && keyboard->isKeyDown("Shift");
  engine->fireEvents(ZrvEventEnum::GizmoCopy,
                     std::make_shared<ZrvGizmoCopyEvent>(ZrvEventEnum::GizmoCopy, object, direction,
                                                         repeatCountRequested, gizmoType == GizmoType::SmartCopy));
}

// Turns the arrows only when the flip differs from the one they were last placed for. Needs
// buildSmartCopyGizmo to have run, as it uses the arrows unchecked.
void ZrvGizmo::placeCopyArrows() {
  const int flip = engine && engine->getEnableZAxisFlip() ? 1 : 0;
  if (flip == copyArrowsPlacedForFlip) return;
  copyArrowsPlacedForFlip = flip;
  const Ogre::Quaternion halfTurn(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
  for (const int i : kTurnedByFlip) {
    // The half turn stands on the left, so it acts about the parent's Y axis and not about the
    // arrow's own, already rotated one.
    copyArrows[i]->setOrientation(flip ? copyArrowBaseOrientation[i] : halfTurn * copyArrowBaseOrientation[i]);
  }
}

}  // namespace Zorvane3D
