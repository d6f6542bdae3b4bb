// Whether a scene object is shown, and the visual state an entity that
// draws in its place copies from it.
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

void ZrvBase3D::setVisibility(int value) {
  visibility = value != 0;
  if (node) node->setVisible(visibility, true);
  // A merge draws a merged object: its own entity stays hidden.
  if (entity) entity->setVisible(visibility && !mergeHidden);
  // The copy keeps every child alive through its call.
  for (const auto& child : getChilds()) {
    if (child) child->setVisibility(value);
  }
}

void ZrvBase3D::setVisible(float value) {
  // Truncated toward zero: only magnitudes of 1 or more show the object.
  setVisibility(std::fabs(value) >= 1.0f ? 1 : 0);
}

bool ZrvBase3D::updateEntityVisibility() {
  if (!entity) return false;
  const bool shown = visibility && alpha > 0.001f;
  entity->setVisible(shown && !mergeHidden);
  return shown;
}

void ZrvBase3D::applyVisualStateToEntity(Ogre::Entity* other) const {
  if (!other || !entity || other == entity) return;
  other->setCastShadows(entity->getCastShadows());
  other->setVisibilityFlags(entity->getVisibilityFlags());
  other->setLightMask(entity->getLightMask());
  other->setRenderQueueGroup(entity->getRenderQueueGroup());
}

}  // namespace Zorvane3D
