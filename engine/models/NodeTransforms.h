#pragma once

#include <OgreMatrix4.h>
#include <assimp/matrix4x4.h>

#include <map>
#include <string>

struct aiNode;

namespace Zorvane3D {

// Walks the node tree below `node` (pre-order, without recursion) and
// enters for each name not yet in `table` the first three rows of
// parentTransform × rightFactor, where a child's parentTransform is its
// parent's times the child's own transformation; the first node met with a
// name wins.
void collectNodeDerivedTransforms(const aiNode* node, const aiMatrix4x4& parentTransform,
                                  const aiMatrix4x4& rightFactor, std::map<std::string, Ogre::Affine3>& table);

}  // namespace Zorvane3D
