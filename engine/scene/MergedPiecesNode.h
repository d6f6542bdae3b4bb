#pragma once

#include <OgreSceneNode.h>

namespace Zorvane3D {

// A scene node that keeps the merged pieces hung below it out of OGRE's
// render walk. The walk enters no node whose world bounds the camera cannot
// see, and this node's bounds stay empty, so the hidden pieces cost no
// visibility test and no camera notification per frame. They stay in the
// scene graph: their world transforms, picking and scene queries work as
// before. To the scene objects the node stands for its parent
// (ZrvBase3D::fromNode). A merge makes, owns and deletes it; the scene
// manager does not know it.
class MergedPiecesNode : public Ogre::SceneNode {
 public:
  explicit MergedPiecesNode(Ogre::SceneManager* creator);

  void _updateBounds() override;
};

}  // namespace Zorvane3D
