/*
 * Builds and rebuilds the single rigid body that stands for a group of objects, and registers the
 * group for scripts. Switching collision on leads to buildCollider, which makes either the
 * explicit box or a compound filled by walking the scene nodes below the group. Changes of size or
 * of the sub-model setting go through rebuildCollisionIfNeeded, which replaces a body that exists
 * but never makes a first one. Placement carries position, turn and scale down the node tree, so
 * each box lands where its mesh is drawn. Exceptions from building are caught and logged in the
 * setters' path.
 */
#include "engine/scene/ZrvGroup.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/BulletConversions.h"
#include "engine/scene/Common3DMembers.h"
#include "utils/core/ZrvLog.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

// Lower limit for each half side, so a flat mesh such as a plane still gets a box with some
// thickness.
constexpr float kMinimumHalfExtent = 0.001f;

}  // namespace

ZrvGroup::ZrvGroup() : ZrvBase3D("") {}

// The child's position is scaled and turned by everything above it before it is added. A parent at
// (10, 0, 0) turned 90 degrees about y takes a child at (5, 0, 0) to (10, 0, -5).
ZrvGroup::Placement ZrvGroup::Placement::then(const Ogre::Node& child) const {
  return {position + orientation * (scale * child.getPosition()), orientation * child.getOrientation(),
          scale * child.getScale()};
}

// The flag is set before the body is built and put back to the opposite of the request if that
// throws. A build that merely answers false leaves it set: switched on in a stopped game, the
// group reports collision on but has no body.
void ZrvGroup::setCollision(int on) {
  if (on == getCollision()) return;
  collision = on != 0;
  try {
    if (on == 0) {
      releaseRigidBody();
    } else {
      buildCollider();
    }
  } catch (const std::exception& error) {
    collision = on == 0;
    ZrvLog::message("Error setting collision for ZrvGroup '" + name + "': " + error.what());
  }
}

void ZrvGroup::setSubModelCollision(int on) {
  // Compares as booleans, so going from 1 to 2 changes nothing and does not rebuild the body.
  if ((on != 0) == subModelCollision) return;
  subModelCollision = on != 0;
  rebuildCollisionIfNeeded();
}

// The base setter stores the size first, since the rebuild reads it.
void ZrvGroup::setCollisionWidth(float value) {
  ZrvBase3D::setCollisionWidth(value);
  rebuildCollisionIfNeeded();
}

void ZrvGroup::setCollisionHeight(float value) {
  ZrvBase3D::setCollisionHeight(value);
  rebuildCollisionIfNeeded();
}

void ZrvGroup::setCollisionDepth(float value) {
  ZrvBase3D::setCollisionDepth(value);
  rebuildCollisionIfNeeded();
}

bool ZrvGroup::buildCollider() { return subModelCollision ? createCompoundCollision() : createBoxCollision(); }

void ZrvGroup::rebuildCollisionIfNeeded() {
  // Without a body there is nothing to replace. Sizes set before collision is switched on are
  // simply stored and used by the first build.
  if (!collision || !rigidBody) return;
  try {
    releaseRigidBody();
    buildCollider();
  } catch (const std::exception& error) {
    ZrvLog::message("Error rebuilding collision for ZrvGroup '" + name + "': " + error.what());
  }
}

bool ZrvGroup::createCompoundCollision() {
  if (!engine || !engine->isRunning()) return false;
  if (!node) {
    ZrvLog::warning("Cannot add compound collision without node: " + name);
    return false;
  }
  // The compound is held by a unique_ptr until it is attached, so the early return to the box
  // below frees it. The arguments turn on the tree over the child boxes and reserve no room in
  // advance.
  auto compound = std::make_unique<btCompoundShape>(true, 0);
  // The body does not scale its shape: the group's own scale goes into
  // the boxes.
  Placement start;
  // Position and turn stay neutral because the boxes are placed relative to the body, which stands
  // at the group's node. With a group scale of 2, a member at (3, 0, 0) gets its box at (6, 0, 0).
  start.scale = node->getScale();
  addChildrenToCompound(compound.get(), *node, start);
  // A group with no objects below it falls back to the explicit box, so it still collides.
  if (compound->getNumChildShapes() == 0) return createBoxCollision();
  colliderType = Bullet::CT_BOX;
  // The world deletes the boxes with the compound when it releases the body.
  return attachRigidBodyFromShape(compound.release());
}

void ZrvGroup::addChildrenToCompound(btCompoundShape* compound, const Ogre::Node& parent, const Placement& placement) {
  // Depth first, a node's own box before those below it, without
  // recursion: documents may nest deeply.
  std::vector<std::pair<const Ogre::Node*, Placement>> pending;
  const auto pushChildren = [&pending](const Ogre::Node& node, const Placement& at) {
    // Pushed last to first, so the first child is popped first and the boxes keep the order of the
    // nodes.
    for (auto index = static_cast<int>(node.numChildren()) - 1; index >= 0; --index) {
      const Ogre::Node* child = node.getChild(static_cast<unsigned short>(index));
      pending.emplace_back(child, at.then(*child));
    }
  };
  pushChildren(parent, placement);
  while (!pending.empty()) {
    // Taken by value: pop_back destroys the entry, and pushing the children may move the vector's
    // storage.
    const auto [childNode, at] = pending.back();
    pending.pop_back();
    // Comes before the check for an object, so objects hung below pivots and other helper nodes
    // are reached too.
    pushChildren(*childNode, at);
    // Pivot and other helper nodes carry no object of their own.
    const ZrvBase3D* child = fromNode(childNode);
    // fromNode may answer with an object for a node that is not that object's own. The comparison
    // keeps each object to one box.
    if (!child || child->getNode() != childNode) continue;
    // Without a usable mesh: half the child's collision size, on its node.
    Ogre::Vector3 halfExtents(0.5f * child->getCollisionWidth(), 0.5f * child->getCollisionHeight(),
                              0.5f * child->getCollisionDepth());
    Ogre::Vector3 origin = at.position;
    Ogre::Quaternion turn = at.orientation;
    const Ogre::Entity* childEntity = child->getEntity();
    // An empty or infinite bounding box has no usable size, so such an entity keeps the collision
    // size set above.
    if (childEntity && childEntity->getBoundingBox().isFinite()) {
      // The entity may hang on a pivot node below the object's node.
      const Ogre::SceneNode* visual = child->getVisualNode();
      // Adds one more level when the entity hangs on a pivot, so the box follows the pivot's
      // shift, turn and scale as well.
      const Placement mesh = visual && visual != child->getNode() ? at.then(*visual) : at;
      const Ogre::AxisAlignedBox& bounds = childEntity->getBoundingBox();
      // A mirrored mesh has a negative scale, but half extents must be positive: a scale of -4 on
      // a half side of 1 gives 4.
      const Ogre::Vector3 absoluteScale(std::abs(mesh.scale.x), std::abs(mesh.scale.y), std::abs(mesh.scale.z));
      halfExtents = 0.5f * bounds.getSize() * absoluteScale;
      // The centre keeps the signed scale, so a mesh that lies off its origin is mirrored to the
      // correct side. With the centre at (0, 2, 0), scale 2 and position (10, 0, 0), the box sits
      // at (10, 4, 0).
      origin = mesh.position + mesh.orientation * (mesh.scale * bounds.getCenter());
      turn = mesh.orientation;
    }
    halfExtents.makeCeil(Ogre::Vector3(kMinimumHalfExtent));
    auto box = std::make_unique<btBoxShape>(toBullet(halfExtents));
    // Bullet's quaternion takes w last, while OGRE's constructor takes it first. The compound only
    // stores the pointer to the box and does not delete it, so release hands over a box that must
    // be freed along with the compound.
    compound->addChildShape(btTransform(btQuaternion(turn.x, turn.y, turn.z, turn.w), toBullet(origin)), box.release());
  }
}

void ZrvGroup::initLua(lua_State* L) {
  LuaClass<ZrvGroup> type(L, "ZrvGroup");
  type.factories([] { return std::make_shared<ZrvGroup>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init",
                             "addToScene",
                             "removeFromScene",
                             "clear",
                             "xmlId",
                             "getNode",
                             "name",
                             "level",
                             "x",
                             "y",
                             "z",
                             "rotationX",
                             "rotationY",
                             "rotationZ",
                             "localRotationX",
                             "localRotationY",
                             "localRotationZ",
                             "orientationX",
                             "orientationY",
                             "orientationZ",
                             "orientationW",
                             "gizmoEnabled",
                             "visible",
                             "translateX",
                             "translateY",
                             "translateZ",
                             "scaleX",
                             "scaleY",
                             "scaleZ",
                             "gravityX",
                             "gravityY",
                             "gravityZ",
                             "linearVelocityX",
                             "linearVelocityY",
                             "linearVelocityZ",
                             "angularVelocityX",
                             "angularVelocityY",
                             "angularVelocityZ",
                             "alpha",
                             "lightPicker",
                             "shadowType",
                             "castShadowsEnable",
                             "collision",
                             "static",
                             "mass",
                             "friction",
                             "restitution"});
  // Bound to the group's own setters, so a size changed from a script also rebuilds an existing
  // body. The getters are the base class's.
  type.property("collisionWidth", ownMember<ZrvGroup>(&ZrvBase3D::getCollisionWidth), &ZrvGroup::setCollisionWidth)
      .property("collisionHeight", ownMember<ZrvGroup>(&ZrvBase3D::getCollisionHeight), &ZrvGroup::setCollisionHeight)
      .property("collisionDepth", ownMember<ZrvGroup>(&ZrvBase3D::getCollisionDepth), &ZrvGroup::setCollisionDepth);
  bindCommon3DMembers(type, {"isCollidingWith", "resetCollision", "addRayCast", "removeAllRays", "rayHitObject",
                             "applyCentralForce", "applyCenteralImpulse", "stopMotion", "remove", "onMousePressed",
                             "onMouseReleased", "onMouseMoved", "onMouseOver", "onMouseOut", "onDoubleClick",
                             "onMouseWheel", "setCustomVertex", "updateCustomVertices", "polygonCollision"});
  type.property("subModelCollision", &ZrvGroup::getSubModelCollision, &ZrvGroup::setSubModelCollision);
  bindCommon3DMembers(type, {"RotateTowards"});
}

}  // namespace Zorvane3D
