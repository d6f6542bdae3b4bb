// Taking the merged pieces out of OGRE's render walk, and back: the walk
// visits every node below a visible one and tells each attached object of
// the camera, hidden or not, which for thousands of pieces costs more than
// drawing their buckets.
#include "engine/scene/ZrvMerge.h"

#include "engine/scene/MergedPiecesNode.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Zorvane3D {

namespace {

bool isObjectNode(const Ogre::Node* at) {
  const ZrvBase3D* object = ZrvBase3D::fromNode(at);
  return object && object->getNode() == at;
}

}  // namespace

void ZrvMerge::takePiecesOutOfRenderWalk(const std::vector<ZrvBase3D*>& pieces) {
  if (!node || !sceneManager) return;
  std::unordered_set<const Ogre::MovableObject*> hiddenEntities;
  for (const ZrvBase3D* piece : pieces) hiddenEntities.insert(piece->getEntity());

  // Post-order without recursion (documents nest deeply): a node is quiet
  // when it and everything below it show nothing but hidden pieces. Nodes
  // already held out of the walk count as quiet and are not entered.
  std::unordered_map<const Ogre::Node*, bool> quiet;
  std::vector<Ogre::SceneNode*> loud;
  std::vector<std::pair<Ogre::SceneNode*, bool>> pending{{node, false}};
  while (!pending.empty()) {
    const auto [at, childrenDone] = pending.back();
    pending.pop_back();
    if (dynamic_cast<MergedPiecesNode*>(at)) {
      quiet[at] = true;
      continue;
    }
    if (!childrenDone) {
      pending.emplace_back(at, true);
      for (Ogre::Node* child : at->getChildren()) pending.emplace_back(static_cast<Ogre::SceneNode*>(child), false);
      continue;
    }
    const auto& attached = at->getAttachedObjects();
    const auto& children = at->getChildren();
    const bool isQuiet =
        at != node &&
        std::all_of(attached.begin(), attached.end(),
                    [&](const Ogre::MovableObject* object) { return hiddenEntities.count(object) != 0; }) &&
        std::all_of(children.begin(), children.end(), [&](const Ogre::Node* child) { return quiet[child]; });
    quiet[at] = isQuiet;
    if (!isQuiet) loud.push_back(at);
  }

  // Below every node that still shows something, its quiet object nodes
  // move onto one holding node. Pivot and other helper nodes stay: their
  // objects expect them where they are.
  for (Ogre::SceneNode* parent : loud) {
    const std::vector<Ogre::Node*> children(parent->getChildren().begin(), parent->getChildren().end());
    const auto moves = [&](const Ogre::Node* child) { return quiet[child] && isObjectNode(child); };
    if (std::none_of(children.begin(), children.end(), moves)) continue;
    auto holder = std::make_unique<MergedPiecesNode>(sceneManager);
    // All at once and in order: taking children out one by one searches
    // the parent's list each time.
    parent->removeAllChildren();
    for (Ogre::Node* child : children) {
      if (!moves(child)) parent->addChild(child);
    }
    parent->addChild(holder.get());
    for (Ogre::Node* child : children) {
      if (moves(child)) holder->addChild(child);
    }
    pieceHolders.push_back(std::move(holder));
  }
}

void ZrvMerge::returnPiecesToRenderWalk() {
  for (const std::unique_ptr<MergedPiecesNode>& holder : pieceHolders) {
    const std::vector<Ogre::Node*> held(holder->getChildren().begin(), holder->getChildren().end());
    holder->removeAllChildren();
    // A parent that went (its object cleared) left the pieces out of the
    // scene graph, as it would have without the holder.
    Ogre::Node* parent = holder->getParent();
    if (!parent) continue;
    parent->removeChild(holder.get());
    for (Ogre::Node* piece : held) parent->addChild(piece);
  }
  pieceHolders.clear();
}

}  // namespace Zorvane3D
