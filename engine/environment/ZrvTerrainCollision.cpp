// The terrain's static heightfield collider and its showing and hiding.
#include "engine/environment/ZrvTerrain.h"

#include "engine/core/Zorvane3DEngine.h"

#include <OgreSceneNode.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <limits>

namespace Zorvane3D {

// The first guard returns before the removal, so a call outside a running game leaves an existing
// body alone, while missing heights or a size below two end with no collider. The later steps
// build on each other: the shape reads the copied heights, and the body needs the shape.
void ZrvTerrain::createTerrainCollision() {
  Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
  Ogre::Terrain* terrain = getTerrain();
  if (!owner || !owner->isRunning() || !terrain) return;
  removeTerrainCollision();
  const int size = terrain->getSize();
  if (!terrain->getHeightData() || size <= 1) return;
  float minHeight = 0.0f;
  float maxHeight = 0.0f;
  copyHeightData(terrain, size, terrain->getHeightData(), minHeight, maxHeight);
  createHeightfieldShape(size, minHeight, maxHeight, terrain->getWorldSize());
  // Bullet centres a heightfield on the middle of its height range, so the body is lifted by that
  // middle. With heights from 0 to 255 the lift is 127.5, and a height of 0 ends up at
  // mTerrainPos.y.
  createTerrainRigidBody(mTerrainPos, (minHeight + maxHeight) / 2.0f);
  if (btDynamicsWorld* world = owner->getBulletWorld()) world->addRigidBody(mTerrainBody.get());
}

void ZrvTerrain::removeTerrainCollision() {
  // The body leaves the world before it is destroyed, and the shape goes before the heights it
  // points into.
  if (mTerrainBody) {
    Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
    if (btDynamicsWorld* world = owner ? owner->getBulletWorld() : nullptr) world->removeRigidBody(mTerrainBody.get());
    mTerrainBody.reset();
  }
  mTerrainMotionState.reset();
  mTerrainShape.reset();
  mHeightData.clear();
  mHeightData.shrink_to_fit();
}

void ZrvTerrain::copyHeightData(Ogre::Terrain* /*terrain*/, int size, float* heights, float& minHeight,
                                float& maxHeight) {
  const std::size_t n = static_cast<std::size_t>(size);
  mHeightData.resize(n * n);
  // Both start at the opposite extreme so that the first height replaces them.
  // numeric_limits<float>::min() would be the smallest positive value, not the lowest.
  minHeight = std::numeric_limits<float>::max();
  maxHeight = -std::numeric_limits<float>::max();
  // OGRE's rows run towards -Z, Bullet's towards +Z: the rows go in reverse
  // whatever the camera's Z flip.
  for (std::size_t i = 0; i < n; ++i) {
    // For n = 129, row 0 of the copy comes from source row 128, which starts at index 16512.
    const float* source = heights + (n - 1 - i) * n;
    std::copy(source, source + n, mHeightData.begin() + static_cast<std::ptrdiff_t>(i * n));
    for (std::size_t j = 0; j < n; ++j) {
      minHeight = std::min(minHeight, source[j]);
      maxHeight = std::max(maxHeight, source[j]);
    }
  }
}

void ZrvTerrain::createHeightfieldShape(int size, float minHeight, float maxHeight, float worldSize) {
  mTerrainShape.reset();
  // The shape keeps a pointer to mHeightData instead of a copy, so the vector must not be resized
  // while the shape lives.
  mTerrainShape = std::make_unique<btHeightfieldTerrainShape>(size, size, mHeightData.data(), 1.0f, minHeight,
                                                               maxHeight, 1, PHY_FLOAT, false);
  // OGRE's diagonals alternate from row to row. Bullet's ray test does not
  // follow this setting; contacts do.
  mTerrainShape->setUseZigzagSubdivision(true);
  // N vertices span N - 1 gaps: 17 vertices over 1600 units lie 100 apart.
  const float spacing = worldSize / static_cast<float>(size - 1);
  mTerrainShape->setLocalScaling(btVector3(spacing, 1.0f, spacing));
}

void ZrvTerrain::createTerrainRigidBody(const Ogre::Vector3& position, float heightOffset) {
  mTerrainBody.reset();
  mTerrainMotionState.reset();
  // Kept so that moveCollider can apply the same lift without scanning the heights again.
  mColliderLift = heightOffset;
  btTransform transform;
  transform.setIdentity();
  transform.setOrigin(btVector3(position.x, position.y + heightOffset, position.z));
  mTerrainMotionState = std::make_unique<btDefaultMotionState>(transform);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, mTerrainMotionState.get(), mTerrainShape.get());
  info.m_friction = friction;
  info.m_restitution = restitution;
  mTerrainBody = std::make_unique<btRigidBody>(info);
  mTerrainBody->setCollisionFlags(mTerrainBody->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  mTerrainBody->setUserPointer(&mCollisionUserData);
}

void ZrvTerrain::moveCollider() {
  if (!mTerrainBody) return;
  btTransform transform = mTerrainBody->getWorldTransform();
  transform.setOrigin(btVector3(mTerrainPos.x, mTerrainPos.y + mColliderLift, mTerrainPos.z));
  mTerrainBody->setWorldTransform(transform);
  if (mTerrainMotionState) mTerrainMotionState->setWorldTransform(transform);
  Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
  if (btDynamicsWorld* world = owner ? owner->getBulletWorld() : nullptr) world->updateSingleAabb(mTerrainBody.get());
}

void ZrvTerrain::setTerrainNodesVisible(bool visible) {
  Ogre::Terrain* terrain = getTerrain();
  if (terrain && terrain->_getRootSceneNode()) terrain->_getRootSceneNode()->setVisible(visible, true);
}

// An active but hidden terrain still gets its collider, and an existing body is kept rather than
// rebuilt.
void ZrvTerrain::setTerrainActive(bool active) {
  setTerrainNodesVisible(active && isShown());
  Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
  if (!owner || !owner->getDynamicWorld()) return;
  if (!active) {
    removeTerrainCollision();
  } else if (collision && !mTerrainBody) {
    createTerrainCollision();
  }
}

void ZrvTerrain::setCollision(int value) {
  // The flag is stored even when no body can be built yet, so a later setTerrainActive(true) can
  // make it.
  collision = value != 0;
  if (value != 0) {
    createTerrainCollision();
  } else {
    removeTerrainCollision();
  }
}

}  // namespace Zorvane3D
