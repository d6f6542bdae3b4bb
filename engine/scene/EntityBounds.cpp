/*
 * Computes world-space boxes that leave out hidden submeshes. computeLocalBoundsFromNodeSubtree
 * walks a node tree with its own stack and asks getEntityVisibleWorldBounds for each pickable
 * entity's box; that one catches what visibleWorldBounds throws, so a failing entity yields a null
 * box and the walk goes on.
 */
#include "engine/scene/EntityBounds.h"

#include "engine/physics/MeshGeometry.h"
#include "engine/physics/VertexElements.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <exception>
#include <vector>

namespace Zorvane3D {

namespace {

Ogre::AxisAlignedBox visibleWorldBounds(Ogre::Entity& entity) {
  bool allVisible = true;
  for (size_t s = 0; s < entity.getNumSubEntities(); ++s) {
    allVisible = allVisible && entity.getSubEntity(s)->isVisible();
  }
  // With nothing hidden, Ogre's own box will do; true makes it derive the box anew. Vertices are
  // read just when a submesh is hidden, because the mesh's box covers hidden parts too.
  if (allVisible) return entity.getWorldBoundingBox(true);

  const Ogre::Mesh& mesh = *entity.getMesh();
  Ogre::AxisAlignedBox local;
  std::vector<Ogre::Vector3> positions;
  for (size_t s = 0; s < entity.getNumSubEntities(); ++s) {
    if (!entity.getSubEntity(s)->isVisible()) continue;
    positions.clear();
    appendFloat3Elements(meshVertexData(mesh, *mesh.getSubMesh(static_cast<unsigned short>(s))), Ogre::VES_POSITION,
                         positions);
    for (const Ogre::Vector3& position : positions) {
      local.merge(position);
    }
  }
  // Null when no visible submesh gave a position; such a box has no centre to transform.
  if (local.isNull()) return local;
  const Ogre::Affine3& transform = entity.getParentSceneNode()->_getFullTransform();
  const Ogre::Vector3 centre = transform * local.getCenter();
  const Ogre::Vector3 half = local.getHalfSize();
  const Ogre::Matrix3 rotationScale = transform.linear();
  Ogre::Vector3 worldHalf;
  // Absolute values give the extent of the turned box: half sizes (1, 2, 3) turned 90 degrees
  // about Z become (2, 1, 3). Without them, negative entries would shrink the box.
  for (int row = 0; row < 3; ++row) {
    worldHalf[row] = std::abs(rotationScale[row][0]) * half.x + std::abs(rotationScale[row][1]) * half.y +
                     std::abs(rotationScale[row][2]) * half.z;
  }
  return Ogre::AxisAlignedBox(centre - worldHalf, centre + worldHalf);
}

void mergeInto(Ogre::AxisAlignedBox& total, const Ogre::AxisAlignedBox& part) {
  // An infinite total can't grow, and a null total simply takes over the part.
  if (total.isInfinite()) return;
  if (part.isInfinite() || total.isNull()) {
    total = part;
  } else {
    total.merge(part);
  }
}

}  // namespace

Ogre::AxisAlignedBox getEntityVisibleWorldBounds(Ogre::Entity* entity) {
  if (!entity || !entity->getParentSceneNode()) return {};
  try {
    return visibleWorldBounds(*entity);
  } catch (const std::exception& error) {
    ZrvLog::warning(std::string("getEntityVisibleWorldBounds failed: ") + error.what());
  } catch (...) {
  }
  return {};
}

Ogre::AxisAlignedBox computeLocalBoundsFromNodeSubtree(Ogre::SceneNode* node) {
  Ogre::AxisAlignedBox total;
  if (!node) return total;
  // Depth first, in child order, without recursion: scene graphs built from
  // documents can be deep.
  std::vector<Ogre::SceneNode*> pending{node};
  while (!pending.empty()) {
    Ogre::SceneNode* current = pending.back();
    // Popped before the try block, so a node that throws is not visited again.
    pending.pop_back();
    try {
      for (Ogre::MovableObject* movable : current->getAttachedObjects()) {
        // The type check guards the static_cast below, as lights and cameras can hang on a node
        // too.
        if (movable->getQueryFlags() == 0 || movable->getMovableType() != "Entity") continue;
        const Ogre::AxisAlignedBox part = getEntityVisibleWorldBounds(static_cast<Ogre::Entity*>(movable));
        if (!part.isNull()) mergeInto(total, part);
      }
      const Ogre::Node::ChildNodeMap& children = current->getChildren();
      // Pushed in reverse so that the first child ends up on top: for children A and B, all of A's
      // subtree is done before B.
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        pending.push_back(static_cast<Ogre::SceneNode*>(*child));
      }
    } catch (const std::exception& error) {
      ZrvLog::warning(std::string("computeLocalBoundsFromNodeSubtree walk failed: ") + error.what());
    } catch (...) {
    }
  }
  return total;
}

}  // namespace Zorvane3D
