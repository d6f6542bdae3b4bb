// The editor's click to select: handlers that init installs on objects made
// in edit mode.
#include "engine/scene/ZrvBase3D.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "utils/storage/Zorvane3DUtils.h"

namespace Zorvane3D {

void ZrvBase3D::onEditorMousePressed(const ZrvMouseEvent& event) {
  if (!engine) return;
  const int x = event.getX();
  const int y = event.getY();
  // A press on a 2D object or on the 2D gizmo's handles is theirs.
  if (const auto gizmo2D = engine->getGizmo2D();
      gizmo2D && gizmo2D->isCapturingScreenPoint(static_cast<float>(x), static_cast<float>(y))) {
    return;
  }
  if (const auto gizmo = engine->getGizmo()) {
    // In pick mode 2 only a copy arrow keeps the click from the object.
    const bool onHandle = gizmo->getPickMode() == 2 ? gizmo->isCopyArrowUnderScreenPoint(x, y)
                                                    : gizmo->isAnyGizmoUnderScreenPoint(x, y);
    if (onHandle) return;
    // A Shift+click is one whose button went down with Shift held.
    pressPickMode = gizmo->getPickMode();
  }
  if (event.getButton() == OgreBites::BUTTON_LEFT) leftPressed = true;
  if (event.getButton() == OgreBites::BUTTON_RIGHT) rightPressed = true;
  pressX = x;
  pressY = y;
}

void ZrvBase3D::onEditorMouseReleased(const ZrvMouseEvent& event) {
  if (!leftPressed && !rightPressed) return;
  const int x = event.getX();
  const int y = event.getY();
  // The handlers may drop the last reference to the object.
  const std::shared_ptr<ZrvBase3D> keep = weak_from_this().lock();
  if (engine && Zorvane3DUtils::isWithinTolerance(pressX, x, 1) && Zorvane3DUtils::isWithinTolerance(pressY, y, 1)) {
    if (leftPressed) {
      const auto gizmo = engine->getGizmo();
      if (!gizmo || pressPickMode != 2 || ownsClosestPickedEntity(x, y)) {
        engine->clearSelectedObjects();
        if (gizmo) gizmo->attachClicked(this, pressPickMode);
      }
    } else {
      engine->clearSelectedObjects();
      if (!selected && entity) setSelected(true);
    }
  }
  leftPressed = false;
  rightPressed = false;
}

}  // namespace Zorvane3D
