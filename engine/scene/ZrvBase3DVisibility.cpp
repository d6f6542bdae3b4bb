// Whether a scene object is shown, and the visual state an entity that
// draws in its place copies from it.
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

namespace {

// Showing a node shows everything below it, but a merge draws the pieces it
// merged: their own entities stay hidden. Iterative: documents nest deeply.
void keepMergedPiecesHidden(const Ogre::Node& top) {
  std::vector<const Ogre::Node*> pending{&top};
  while (!pending.empty()) {
    const Ogre::Node* at = pending.back();
    pending.pop_back();
    for (const Ogre::Node* child : at->getChildren()) pending.push_back(child);
    ZrvBase3D* object = ZrvBase3D::fromNode(at);
    if (object && object->getNode() == at && object->isMergeHidden() && object->getEntity()) {
      object->getEntity()->setVisible(false);
    }
  }
}

// The objects whose nodes hang next below `top`, through nodes that are no
// object's own (a pivot, a merge's holding node, an outline). Iterative:
// documents nest deeply.
void collectObjectsBelow(const Ogre::Node& top, std::vector<std::shared_ptr<ZrvBase3D>>& found) {
  std::vector<const Ogre::Node*> pending(top.getChildren().begin(), top.getChildren().end());
  while (!pending.empty()) {
    const Ogre::Node* at = pending.back();
    pending.pop_back();
    ZrvBase3D* object = ZrvBase3D::fromNode(at);
    if (object && object->getNode() == at) {
      if (auto shared = object->weak_from_this().lock()) found.push_back(std::move(shared));
      continue;
    }
    for (const Ogre::Node* child : at->getChildren()) pending.push_back(child);
  }
}

}  // namespace

void ZrvBase3D::setVisibility(int value) {
  visibility = value != 0;
  if (node) {
    node->setVisible(visibility, true);
    if (visibility) keepMergedPiecesHidden(*node);
  }
  // Every object below takes the value, whether it was added as a child or
  // nested in this one by the document, so its own flag says what is drawn:
  // a mesh rebuilt or a model loaded later shows only while its holder does.
  // The copies keep every object alive through its call.
  std::vector<std::shared_ptr<ZrvBase3D>> below = getChilds();
  if (node) collectObjectsBelow(*node, below);
  std::unordered_set<const ZrvBase3D*> done;
  for (const auto& child : below) {
    if (child && done.insert(child.get()).second) child->setVisibility(value);
  }
}

void ZrvBase3D::startHiddenUnderHiddenParent() {
  const ZrvBase3D* parent = getParentObject();
  if (parent && !parent->getVisibility()) setVisibility(0);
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
