#pragma once

#include "engine/models/ModelData.h"

#include <OgreMatrix4.h>

#include <map>
#include <string>
#include <vector>

namespace Zorvane3D {

// Walks the node tree `nodes` (pre-order, as the importer sends it, without
// recursion) and enters for each name not yet in `table` the first three
// rows of transform × rightFactor, where the root's transform is
// `rootTransform` and every other node's is its parent's times its own;
// the first node met with a name wins.
void collectNodeDerivedTransforms(const std::vector<ModelNode>& nodes, const Ogre::Matrix4& rootTransform,
                                  const Ogre::Matrix4& rightFactor, std::map<std::string, Ogre::Affine3>& table);

// A node's transform as OGRE holds it.
Ogre::Matrix4 nodeTransform(const ModelNode& node);

}  // namespace Zorvane3D
