// Colliders of models: a box sized from the bounds, or the model's own
// triangles (a triangle mesh while static, a hull while it moves).
#include "engine/models/ZrvModel.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>

#include <limits>

namespace Zorvane3D {

namespace {

// Strips and fans count as well as plain lists, since each of them describes triangles.
bool isTriangleList(Ogre::RenderOperation::OperationType type) {
  return type == Ogre::RenderOperation::OT_TRIANGLE_LIST || type == Ogre::RenderOperation::OT_TRIANGLE_STRIP ||
         type == Ogre::RenderOperation::OT_TRIANGLE_FAN;
}

}  // namespace

// Switches the collider on or off. In character mode both directions rebuild the character, and
// switching off removes it only when all three collision sizes are zero.
void ZrvModel::setCollision(int on) {
  if (on == getCollision()) return;
  const bool before = collision;
  collision = on != 0;
  try {
    if (charictar == 1) {
      setupCharacterController();
    } else if (on == 0) {
      releaseRigidBody();
    } else {
      buildRequestedCollider();
    }
  } catch (const std::exception& error) {
    // Puts the old flag back after an exception, so the same request can be made again instead of
    // being taken for no change.
    collision = before;
    ZrvLog::message("Error setting collision for ZrvModel '" + name + "': " + error.what());
  }
  updateShadowCasterFlag();
}

void ZrvModel::buildRequestedCollider() {
  bool built = false;
  if (polygonCollision) {
    built = createPolygonCollision();
  } else {
    autoSizeBoxCollision();
    built = createBoxCollision();
  }
  // A refused collider turns the flag off, so a later setCollision(1) tries again.
  if (!built) collision = false;
}

// Any non-zero character value rules out static, 2 as well as 1, whatever staticBody holds.
bool ZrvModel::isStatic() const { return charictar == 0 && staticBody; }

// Adds up vertices and indices over the submeshes, counting shared vertices once. One submesh that
// is not made of triangles refuses the whole mesh.
bool ZrvModel::hasValidMeshVertices() const {
  if (!entity || !entity->getMesh()) return false;
  const Ogre::Mesh& shown = *entity->getMesh();
  std::size_t vertexCount = shown.sharedVertexData ? shown.sharedVertexData->vertexCount : 0;
  std::size_t indexCount = 0;
  for (unsigned i = 0; i < entity->getNumSubEntities(); ++i) {
    const Ogre::SubMesh* submesh = entity->getSubEntity(i)->getSubMesh();
    if (!submesh) continue;
    if (!isTriangleList(submesh->operationType)) {
      ZrvLog::message("hasValidMeshVertices: '" + name + "' submesh " + std::to_string(i) +
                      " has non-triangle operationType " + std::to_string(static_cast<int>(submesh->operationType)) +
                      ", skipping polygon collision");
      return false;
    }
    if (submesh->indexData) indexCount += submesh->indexData->indexCount;
    if (!submesh->useSharedVertices && submesh->vertexData) vertexCount += submesh->vertexData->vertexCount;
  }
  // Six indices are two triangles in a plain list, so a single triangle with three is refused.
  return vertexCount > 0 && indexCount >= 6;
}

bool ZrvModel::createPolygonCollision() {
  if (!engine || !entity || !entity->getMesh() || !hasValidMeshVertices()) return false;
  // Mesh colliders take the node's world scale into their vertices, so the
  // collider matches what is drawn as it is built.
  if (!buildRigidBody(getDesiredColliderType())) return false;
  // These setters run after the build so that the stored values reach the new body.
  setMass(mass);
  setStatic(getStatic());
  setFriction(friction);
  setRestitution(restitution);
  return true;
}

// Fills in sizes that are still zero, from the bounds times the current scale. A 2 by 8 by 4 model
// at scale 2 gets 4, 16 and 8, and keeps them when the scale changes later. Empty bounds leave the
// sizes at zero.
void ZrvModel::autoSizeBoxCollision() {
  if (!entity) return;
  const Ogre::AxisAlignedBox& bounds = entity->getBoundingBox();
  Ogre::Vector3 size = Ogre::Vector3::ZERO;
  if (bounds.isFinite()) {
    size = bounds.getSize();
  } else if (bounds.isInfinite()) {
    size = Ogre::Vector3(std::numeric_limits<float>::infinity());
  }
  // Sizes set before are kept: the automatic size is taken once.
  if (collisionWidth == 0.0f) ZrvBase3D::setCollisionWidth(size.x * getScaleX());
  if (collisionHeight == 0.0f) ZrvBase3D::setCollisionHeight(size.y * getScaleY());
  if (collisionDepth == 0.0f) ZrvBase3D::setCollisionDepth(size.z * getScaleZ());
}

}  // namespace Zorvane3D
