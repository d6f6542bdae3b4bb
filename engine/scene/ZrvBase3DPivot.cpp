// The pivot of scene objects: a child node that carries the entity at an
// axis offset, and the rigid body's place relative to it.
#include "engine/scene/ZrvBase3D.h"

#include "engine/scene/NodeTransform.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D {

// Makes the pivot on first need and returns the same one afterwards, or null while the object has
// no node. The entity moves over only if it hangs directly on the object's node.
Ogre::SceneNode* ZrvBase3D::ensureAxisNode() {
  if (axisNode) return axisNode;
  if (!node) return nullptr;
  axisNode = node->createChildSceneNode();
  if (entity && entity->getParentSceneNode() == node) {
    // OGRE does not accept an object that is still attached elsewhere, so it is detached first.
    node->detachObject(entity);
    axisNode->attachObject(entity);
  }
  return axisNode;
}

void ZrvBase3D::setAxisOffset(int axis, float value) {
  float* const members[] = {&axisX, &axisY, &axisZ};
  // NaN differs from every value and would pass the first test; the second one keeps it and
  // infinities out of the node's position.
  if (value == *members[axis] || !std::isfinite(value)) return;
  *members[axis] = value;
  if (!ensureAxisNode()) return;
  updatePivotOffset();
}

void ZrvBase3D::setAxisX(float value) { setAxisOffset(0, value); }
void ZrvBase3D::setAxisY(float value) { setAxisOffset(1, value); }
void ZrvBase3D::setAxisZ(float value) { setAxisOffset(2, value); }

void ZrvBase3D::updatePivotOffset() {
  if (axisNode) axisNode->setPosition(pivotOffset + Ogre::Vector3(axisX, axisY, axisZ));
}

void ZrvBase3D::destroyAxisNode() {
  if (!axisNode || !node) return;
  if (entity && entity->getParentSceneNode() == axisNode) {
    axisNode->detachObject(entity);
    node->attachObject(entity);
  }
  // Each removal shifts the list, so child 0 is taken until none is left. Children keep their
  // local position and so lose the pivot's offset in the world.
  while (axisNode->numChildren() > 0) {
    Ogre::Node* child = axisNode->getChild(0);
    axisNode->removeChild(child);
    node->addChild(child);
  }
  sceneManager->destroySceneNode(axisNode);
  axisNode = nullptr;
  // Only pivotOffset is reset; the three axis values stay.
  pivotOffset = Ogre::Vector3::ZERO;
}

// Scales the offset first and turns it afterwards: (1, 0, 0) at scale 2 and a 90 degree turn about
// y becomes (2, 0, 0), then (0, 0, -2).
Ogre::Vector3 ZrvBase3D::computeAxisPivotWorldOffset() const {
  const Ogre::Vector3 axis(axisX, axisY, axisZ);
  if (getCollisonAxis() || !node || axis == Ogre::Vector3::ZERO) return Ogre::Vector3::ZERO;
  const NodeTransform world = NodeTransform::worldOf(*node);
  return world.orientation * (axis * world.scale);
}

void ZrvBase3D::applyAxisPivotToRigidBody(const Ogre::Vector3& offset) {
  // A zero offset leaves the body where it is; it does not bring it back to the node.
  if (!rigidBody || offset == Ogre::Vector3::ZERO || !node) return;
  moveRigidBodyTo(NodeTransform::worldOf(*node).position + offset);
}

void ZrvBase3D::finalizeAxisPivot() {
  if (rigidBody) applyAxisPivotToRigidBody(computeAxisPivotWorldOffset());
}

}  // namespace Zorvane3D
