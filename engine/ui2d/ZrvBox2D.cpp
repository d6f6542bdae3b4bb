/*
 * Stores each geometry change and at once runs the subclass's updateRect, which can hand its size
 * to placeBox. That writes the rectangle and the cached bounds together, so drawing and hit
 * testing agree.
 */
#include "engine/ui2d/ZrvBox2D.h"

#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D {

void ZrvBox2D::setX(float value) {
  x = value;
  updateRect();
}

void ZrvBox2D::setY(float value) {
  y = value;
  updateRect();
}

void ZrvBox2D::setScaleX(float value) {
  scaleX = value;
  updateRect();
}

void ZrvBox2D::setScaleY(float value) {
  scaleY = value;
  updateRect();
}

void ZrvBox2D::setPivotX(float value) {
  pivotX = value;
  updateRect();
}

void ZrvBox2D::setPivotY(float value) {
  pivotY = value;
  updateRect();
}

void ZrvBox2D::setRealX(float value) {
  x = convertRealXTo1280(value);
  updateRect();
}

void ZrvBox2D::setRealY(float value) {
  y = convertRealYTo720(value);
  updateRect();
}

bool ZrvBox2D::isPointInside(float px, float py) { return visible && isPointInsideCachedBounds(px, py); }

void ZrvBox2D::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

void ZrvBox2D::placeBox(float width, float height) {
  // The position is converted with the viewport offset, while the pivot is a length and is only
  // scaled. At 1280 x 720 with scale 1, x = 100 and pivotX = 12 give a left edge of 88.
  rect.left = convertXToScreen(x) - pivotX * scaleX * unitX();
  rect.top = convertYToScreen(y) - pivotY * scaleY * unitY();
  rect.width = width;
  rect.height = height;
  updateCachedBounds(rect.left, rect.top, rect.width, rect.height);
}

}  // namespace Zorvane3D
