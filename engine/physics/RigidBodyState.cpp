#include "engine/physics/RigidBodyState.h"

#include <OgreNode.h>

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
  // OGRE's derived setters do nothing on a node without a parent.
  if (node->getParent()) {
    node->_setDerivedOrientation(orientation);
    node->_setDerivedPosition(position);
  } else {
    node->setOrientation(orientation);
    node->setPosition(position);
  }
}

}  // namespace Zorvane3D::Bullet
