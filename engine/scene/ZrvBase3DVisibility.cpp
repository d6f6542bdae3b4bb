// Whether a scene object is shown, and the visual state an entity that
// draws in its place copies from it.
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

bool isObjectsOwnNode(const Ogre::Node& node) {
  const ZrvBase3D* object = ZrvBase3D::fromNode(&node);
  return object && object->getNode() == &node;
}

// Shows or hides what hangs on the object's own nodes (its node, the pivot,
// the outline, a merge's buckets), leaving the nodes of the objects below to
// their own flags. Iterative: documents nest deeply.
void showOwnAttachments(Ogre::SceneNode& top, bool drawn) {
  std::vector<Ogre::Node*> pending{&top};
  while (!pending.empty()) {
    Ogre::Node* at = pending.back();
    pending.pop_back();
    if (auto* sceneNode = dynamic_cast<Ogre::SceneNode*>(at)) {
      for (Ogre::MovableObject* attached : sceneNode->getAttachedObjects()) attached->setVisible(drawn);
    }
    for (Ogre::Node* child : at->getChildren()) {
      if (!isObjectsOwnNode(*child)) pending.push_back(child);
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
    if (isObjectsOwnNode(*at)) {
      if (auto shared = ZrvBase3D::fromNode(at)->weak_from_this().lock()) found.push_back(std::move(shared));
      continue;
    }
    for (const Ogre::Node* child : at->getChildren()) pending.push_back(child);
  }
}

// The nearest object whose node holds the object's node, through nodes that
// are no object's own; null at the top of the scene or out of it.
const ZrvBase3D* holderOf(const Ogre::Node& node) {
  for (const Ogre::Node* above = node.getParent(); above; above = above->getParent()) {
    if (const ZrvBase3D* holder = ZrvBase3D::fromNode(above)) return holder;
  }
  return nullptr;
}

}  // namespace

void ZrvBase3D::setVisibility(int value) {
  visibility = value != 0;
  refreshShown();
}

void ZrvBase3D::refreshShown() {
  // The object's own flag is never changed from outside: each object below
  // is drawn while it and all that hold it are visible, so showing a holder
  // leaves an object that is hidden itself hidden. The added children and
  // the objects nested by the document alike; the copies keep every object
  // alive through its call.
  using Step = std::pair<std::shared_ptr<ZrvBase3D>, bool>;
  std::vector<Step> pending;
  std::unordered_set<const ZrvBase3D*> done{this};
  const auto pushBelow = [&pending](const ZrvBase3D& holder) {
    std::vector<std::shared_ptr<ZrvBase3D>> below = holder.getChilds();
    if (holder.node) collectObjectsBelow(*holder.node, below);
    for (auto& object : below) pending.emplace_back(std::move(object), holder.isShown());
  };
  applyShown(isShown());
  pushBelow(*this);
  while (!pending.empty()) {
    auto [object, shownAbove] = std::move(pending.back());
    pending.pop_back();
    if (!object || !done.insert(object.get()).second) continue;
    object->holdersShown = shownAbove;
    object->applyShown(object->isShown());
    pushBelow(*object);
  }
}

void ZrvBase3D::applyShown(bool drawn) {
  if (node) showOwnAttachments(*node, drawn);
  // A merge draws the pieces it merged: their own entities stay hidden.
  if (entity) entity->setVisible(drawn && !mergeHidden);
}

void ZrvBase3D::followHolders() {
  const ZrvBase3D* holder = node ? holderOf(*node) : nullptr;
  const bool shownAbove = !holder || holder->isShown();
  if (shownAbove == holdersShown) return;
  holdersShown = shownAbove;
  refreshShown();
}

void ZrvBase3D::setVisible(float value) {
  // Truncated toward zero: only magnitudes of 1 or more show the object.
  setVisibility(std::fabs(value) >= 1.0f ? 1 : 0);
}

bool ZrvBase3D::updateEntityVisibility() {
  if (!entity) return false;
  const bool shown = isShown() && alpha > 0.001f;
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
