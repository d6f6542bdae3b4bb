#include "engine/physics/RigidBodyState.h"

#include <OgreNode.h>

#include <cmath>

namespace Zorvane3D::Bullet {

RigidBodyState::RigidBodyState(Ogre::Node* node) : node(node) {}

void RigidBodyState::getWorldTransform(btTransform& transform) const {
  const Ogre::Quaternion& q = node->_getDerivedOrientation();
  const Ogre::Vector3& p = node->_getDerivedPosition();
  transform.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
  transform.setOrigin(btVector3(p.x, p.y, p.z));
}

void RigidBodyState::setWorldTransform(const btTransform& transform) {
  const btQuaternion q = transform.getRotation();
  const btVector3& p = transform.getOrigin();
  const Ogre::Quaternion orientation(q.w(), q.x(), q.y(), q.z());
  const Ogre::Vector3 position(p.x(), p.y(), p.z());
  // A body pushed past the float range (a script's huge velocity) has no
  // place any more: the node stays where it was last.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
      !std::isfinite(orientation.w) || !std::isfinite(orientation.x) || !std::isfinite(orientation.y) ||
      !std::isfinite(orientation.z)) {
    return;
  }
  // World is local on a node without a parent (where OGRE's derived setters
  // do nothing) and below an untransformed root, where they would only
  // apply identities: bodies' nodes mostly hang on the scene's root, and
  // this runs for every moving body at every step.
  const Ogre::Node* parent = node->getParent();
  if (parent && !isUntransformedRoot(*parent)) {
    node->_setDerivedOrientation(orientation);
    node->_setDerivedPosition(position);
  } else {
    node->setOrientation(orientation);
    node->setPosition(position);
  }
}

bool RigidBodyState::isUntransformedRoot(const Ogre::Node& parent) {
  return !parent.getParent() && parent.getPosition() == Ogre::Vector3::ZERO &&
         parent.getOrientation() == Ogre::Quaternion::IDENTITY && parent.getScale() == Ogre::Vector3::UNIT_SCALE;
}

}  // namespace Zorvane3D::Bullet
