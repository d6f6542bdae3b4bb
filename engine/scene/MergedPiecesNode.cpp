/*
 * Nulls the world box on each update, merging in no child's box.
 */
#include "engine/scene/MergedPiecesNode.h"

namespace Zorvane3D {

MergedPiecesNode::MergedPiecesNode(Ogre::SceneManager* creator) : Ogre::SceneNode(creator) {}

void MergedPiecesNode::_updateBounds() { mWorldAABB.setNull(); }

}  // namespace Zorvane3D
