/*
 * Builds a Bullet ray-cast vehicle from the node's children and keeps scene nodes and physics in
 * step. setCollision drives build and tear-down: createVehiclePhysics makes the chassis from the
 * car body's box, addWheels adds four wheels, and a frame listener feeds onFrameUpdate.
 * syncSceneNodesFromPhysics carries the simulated pose to the vehicle, car body and wheel nodes,
 * while syncRigidBodyFromNode goes the other way; both rely on the chassisOffset recorded at build
 * time. When collision is switched off, the car body is hung back under the vehicle before
 * destroyVehiclePhysics forgets it.
 */
#include "engine/models/ZrvVehicle.h"

#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/models/ZrvModel.h"
#include "engine/models/ZrvVehicleRaycaster.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/EntityCollisionListener.h"
#include "engine/scene/NodeTransform.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

// Ogre's constructor takes w first and Bullet's takes it last, so the order of the components
// matters in both conversions.
Ogre::Quaternion toOgre(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btQuaternion toBullet(const Ogre::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

bool finiteVector(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finiteVector(const Ogre::Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// A live object: not yet torn down.
ZrvBase3D* live(const std::weak_ptr<ZrvBase3D>& reference) {
  // The local shared pointer ends with this call, so the raw result stays valid only while another
  // owner keeps the object. Use it at once and do not store it.
  const std::shared_ptr<ZrvBase3D> object = reference.lock();
  return object && !object->isCleared() ? object.get() : nullptr;
}

}  // namespace

ZrvVehicle::ZrvVehicle() = default;

ZrvVehicle::~ZrvVehicle() {
  // An engine going down has cleared its objects, and the world goes with it.
  if (Zorvane3DEngine::getEngine() && !Zorvane3DEngine::isShuttingDown()) destroyVehiclePhysics();
}

void ZrvVehicle::init() {
  ZrvBase3D::init();
  if (entity) entity->setVisible(false);
}

// This method does not itself take down the ray-cast vehicle or the frame listener; clear,
// setCollision(0) and the destructor call destroyVehiclePhysics for that.
void ZrvVehicle::removeFromScene() {
  restoreCarBodyToVehicle();
  // Back under the vehicle node, the car body is no longer the physics'.
  detachedCarBody.reset();
  ZrvBase3D::removeFromScene();
}

void ZrvVehicle::clear() {
  // Goes before the base step because the tear-down still works through the engine and its world.
  destroyVehiclePhysics();
  ZrvModelBase::clear();
}

void ZrvVehicle::setCollision(int on) {
  collision = on != 0;
  // The test is on raycastVehicle, not on the former flag, so after an aborted build another call
  // with collision on tries again, and a call while the vehicle exists builds nothing twice.
  if (collision && !raycastVehicle) {
    createVehiclePhysics();
  } else if (!collision && raycastVehicle) {
    // The order matters: destroyVehiclePhysics resets detachedCarBody, after which the restore
    // would find no body to hang back.
    restoreCarBodyToVehicle();
    destroyVehiclePhysics();
  }
}

ZrvBase3D* ZrvVehicle::getDetachedCarBody() const { return live(detachedCarBody); }

ZrvBase3D* ZrvVehicle::getWheelObject(int index) const {
  return index >= 0 && index < 4 ? live(wheelObjects[static_cast<std::size_t>(index)]) : nullptr;
}

void ZrvVehicle::logBuild(const std::string& message) const {
  ZrvLog::message("[ZrvVehicle build] '" + name + "' " + message);
}

// The positions in this list are what carBody and the wheel indexes refer to. Children with xmlId
// 12, 7 and 9 come out as 7, 9, 12, so index 0 is the one with xmlId 7. Equal ids keep the
// engine's list order. The caller must have checked that engine is set.
std::vector<std::shared_ptr<ZrvBase3D>> ZrvVehicle::sortedChildren() const {
  std::vector<std::shared_ptr<ZrvBase3D>> found;
  for (const auto& object : engine->getObjectList()) {
    if (!object || object.get() == this || !object->getNode()) continue;
    if (object->getNode()->getParent() == node) found.push_back(object);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a->getXmlId() < b->getXmlId(); });
  return found;
}

// All the checks come before anything is allocated or added to the world, so an abort leaves
// nothing to undo and raycastVehicle stays null.
void ZrvVehicle::createVehiclePhysics() {
  if (!engine || !node || !entity) {
    std::string missing;
    if (!engine) missing += "engine ";
    if (!node) missing += "node ";
    if (!entity) missing += "entity ";
    logBuild("ABORT: missing " + missing);
    return;
  }
  if (!engine->getDynamicWorld()) {
    logBuild("ABORT: no dynamic world");
    return;
  }
  btDynamicsWorld* world = engine->getBulletWorld();
  if (!world) {
    logBuild("ABORT: no bullet world");
    return;
  }
  const std::vector<std::shared_ptr<ZrvBase3D>> children = sortedChildren();
  const int count = static_cast<int>(children.size());
  if (carBody < 0 || carBody >= count || !children[static_cast<std::size_t>(carBody)]) {
    logBuild("ABORT: carBody index " + std::to_string(carBody) + " out of range (have " + std::to_string(count) +
             " children)");
    return;
  }
  const std::shared_ptr<ZrvBase3D>& body = children[static_cast<std::size_t>(carBody)];
  Ogre::Entity* bodyEntity = body->getEntity();
  if (!bodyEntity) {
    logBuild("ABORT: carBody '" + body->getName() + "' has no entity");
    return;
  }

  // The bounds of the sub-model are preferred when the body is a ZrvModel that has them; otherwise
  // the box of the whole entity counts.
  const auto* model = dynamic_cast<const ZrvModel*>(body.get());
  const Ogre::AxisAlignedBox bounds = model && !model->getSubModelBounds().isNull() ? model->getSubModelBounds()
                                                                                     : bodyEntity->getBoundingBox();
  const Ogre::Vector3 vehicleScale = node->getScale();
  // A null or infinite box gives a size of zero. btBoxShape expects half extents, hence the
  // division below: bounds of 2 x 1 x 4 with body scale 1 and vehicle scale 2 give a size of 4 x 2
  // x 8 and half extents of 2, 1, 4.
  const Ogre::Vector3 size =
      bounds.isFinite() ? (bounds.getMaximum() - bounds.getMinimum()) * body->getNode()->getScale() * vehicleScale
                        : Ogre::Vector3::ZERO;
  auto shape = std::make_unique<btBoxShape>(toBullet(size / 2));

  // Kept in the vehicle's unscaled local space; each use multiplies it by the node's scale. It is
  // read before the car body is moved to the scene root, where its node coordinates no longer
  // relate to the vehicle.
  chassisOffset = Ogre::Vector3(body->getX(), body->getY(), body->getZ());
  const NodeTransform world0 = NodeTransform::worldOf(*node);
  btTransform start;
  start.setIdentity();
  start.setRotation(toBullet(world0.orientation));
  // The chassis is centred on the car body, not on the vehicle node. An unturned vehicle at (10,
  // 0, 0) with scale 2 and offset (0, 1, 0) puts it at (10, 2, 0).
  start.setOrigin(toBullet(world0.position + world0.orientation * (chassisOffset * vehicleScale)));

  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(kChassisMass, inertia);
  auto* motionState = new btDefaultMotionState(start);
  // Bullet does not free the shape or the motion state with the body, so from the release on,
  // destroyVehiclePhysics has to delete both.
  btRigidBody::btRigidBodyConstructionInfo info(kChassisMass, motionState, shape.release(), inertia);
  info.m_friction = getFriction();
  info.m_restitution = 0;
  info.m_linearDamping = 0.1f;
  info.m_angularDamping = 0.1f;
  rigidBody = chassis = new btRigidBody(info);
  // A sleeping chassis would not respond to engine force or steering, so it is kept from
  // deactivating.
  rigidBody->setActivationState(DISABLE_DEACTIVATION);
  chassisListener = std::make_unique<Bullet::EntityCollisionListener>();
  chassisListener->entity = entity;
  // The body holds only a raw pointer to the listener, which therefore has to outlive it; the
  // tear-down resets the listener after deleting the body.
  rigidBody->setUserPointer(chassisListener.get());
  world->addRigidBody(rigidBody);

  const float scale = engine->getPhysicsScale();
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = turningSuspensionStiffness;
  tuning.m_suspensionCompression = turningSuspensionCompression;
  tuning.m_suspensionDamping = turningSuspensionDamping;
  tuning.m_maxSuspensionTravelCm = turningMaxSuspensionTravelCm * scale;
  tuning.m_frictionSlip = turningFrictionSlip;
  tuning.m_maxSuspensionForce = turningMaxSuspensionForce * scale;
  raycaster = std::make_unique<ZrvVehicleRaycaster>(world, rigidBody);
  raycastVehicle = std::make_unique<btRaycastVehicle>(tuning, rigidBody, raycaster.get());
  // Axis indexes for right, up and forward: X, Y and Z.
  raycastVehicle->setCoordinateSystem(0, 1, 2);
  world->addVehicle(raycastVehicle.get());
  addWheels(children, &tuning);

  if (engine->isRunning() && body->getNode()) detachCarBody(body);

  // The callback captures this, so the listener must be removed before the object goes. The id is
  // kept for that, with -1 meaning none is registered.
  frameListenerId = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [this](std::shared_ptr<ZrvEvent> event) {
        if (const auto* frame = dynamic_cast<const ZrvFrameEvent*>(event.get())) {
          onFrameUpdate(frame->getFrameEvent().timeSinceLastFrame);
        }
      },
      ZrvListenerMode::GameRunning);
}

// The tuning must point to a btVehicleTuning. The header only forward-declares btRaycastVehicle
// and so cannot name that nested type.
void ZrvVehicle::addWheels(const std::vector<std::shared_ptr<ZrvBase3D>>& children, void* tuning) {
  struct Wheel {
    int index;
    float radius;
    bool front;
  };
  const Wheel wheels[] = {{frontLeftWheel, frontLeftWheelRadius, true},
                          {frontRightWheel, frontRightWheelRadius, true},
                          {rearLeftWheel, rearLeftWheelRadius, false},
                          {rearRightWheel, rearRightWheelRadius, false}};
  const Ogre::Vector3 s = node->getScale();
  const float largest = std::max({s.x, s.y, s.z});
  // A slot without a child still gets a Bullet wheel, placed from the vehicle's origin. This keeps
  // Bullet's wheel indexes equal to the slots of wheelObjects, which the synchronisation relies
  // on.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const Wheel& wheel = wheels[slot];
    Ogre::Vector3 w = Ogre::Vector3::ZERO;
    wheelObjects[slot].reset();
    if (wheel.index >= 0 && wheel.index < static_cast<int>(children.size()) &&
        children[static_cast<std::size_t>(wheel.index)]) {
      const std::shared_ptr<ZrvBase3D>& object = children[static_cast<std::size_t>(wheel.index)];
      wheelObjects[slot] = object;
      w = Ogre::Vector3(object->getX(), object->getY(), object->getZ());
    }
    const Ogre::Vector3 d = w - chassisOffset;
    // A wheel below the chassis centre is attached at height 0, one above it at twice its height.
    // With the derived rest length below, the hub rests at d.y * s.y either way: for d.y = -30 and
    // scale 2, attachment 0 less rest length 60 gives -60.
    const btVector3 connection(d.x * s.x, (d.y + std::fabs(d.y)) * s.y, d.z * s.z);
    // A radius of zero or less counts as 50, and the largest axis scale applies: 0 with scale (1,
    // 2, 1) gives 100. The result is never below 1.
    const float radius = std::max(1.0f, (wheel.radius > 0 ? wheel.radius : 50.0f) * largest);
    // The reference points into Bullet's wheel array, which the next addWheel may move, so it is
    // used only within this pass.
    btWheelInfo& info =
        raycastVehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), 50, radius,
                                 *static_cast<btRaycastVehicle::btVehicleTuning*>(tuning), wheel.front);
    // Replaces the rest length of 50 passed to addWheel. A positive setting wins; otherwise the
    // length comes from the height difference between wheel and chassis.
    info.m_suspensionRestLength1 =
        wheelsSuspensionRestLength1 > 0 ? wheelsSuspensionRestLength1 : std::fabs(d.y) * s.y;
    info.m_wheelsDampingRelaxation = wheelsDampingRelaxation;
    info.m_wheelsDampingCompression = wheelsDampingCompression;
    info.m_rollInfluence = wheelsRollInfluence;
  }
}

void ZrvVehicle::detachCarBody(const std::shared_ptr<ZrvBase3D>& body) {
  Ogre::SceneNode* bodyNode = body->getNode();
  carBodyFormerParent = bodyNode->getParentSceneNode();
  carBodySavedPosition = bodyNode->getPosition();
  carBodySavedOrientation = bodyNode->getOrientation();
  carBodySavedScale = bodyNode->getScale();
  // Read while the node still hangs under its parent. The scale has to be carried over here
  // because the later synchronisation passes the body only a position and an orientation.
  const Ogre::Vector3 worldScale = NodeTransform::worldOf(*bodyNode).scale;
  if (carBodyFormerParent) carBodyFormerParent->removeChild(bodyNode);
  engine->getRootSceneNode()->addChild(bodyNode);
  bodyNode->setScale(worldScale);
  detachedCarBody = body;
}

void ZrvVehicle::restoreCarBodyToVehicle() {
  ZrvBase3D* body = getDetachedCarBody();
  // No former parent means nothing is detached, so repeated calls do nothing.
  if (!carBodyFormerParent) return;
  if (body && body->getNode()) {
    Ogre::SceneNode* bodyNode = body->getNode();
    // Ogre refuses to add a node that already has a parent, so it is taken off the root first.
    if (Ogre::SceneNode* parent = bodyNode->getParentSceneNode()) parent->removeChild(bodyNode);
    carBodyFormerParent->addChild(bodyNode);
    bodyNode->setPosition(carBodySavedPosition);
    bodyNode->setOrientation(carBodySavedOrientation);
    bodyNode->setScale(carBodySavedScale);
  }
  carBodyFormerParent = nullptr;
}

void ZrvVehicle::destroyVehiclePhysics() {
  // The listener goes first so that no further frame reaches a half-dismantled vehicle. Each step
  // checks its own pointer, so the method may also run when nothing was built.
  if (frameListenerId >= 0 && engine) {
    engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
    frameListenerId = -1;
  }
  btDynamicsWorld* world = engine && engine->getDynamicWorld() ? engine->getBulletWorld() : nullptr;
  if (raycastVehicle && world) world->removeVehicle(raycastVehicle.get());
  if (chassis) {
    // The body leaves the world before it is deleted, and its motion state and shape are deleted
    // first because they are reached through it.
    if (world) world->removeRigidBody(chassis);
    delete chassis->getMotionState();
    delete chassis->getCollisionShape();
    delete chassis;
    if (rigidBody == chassis) rigidBody = nullptr;
    chassis = nullptr;
  }
  raycastVehicle.reset();
  raycaster.reset();
  chassisListener.reset();
  detachedCarBody.reset();
  for (auto& wheel : wheelObjects) wheel.reset();
}

void ZrvVehicle::syncSceneNodesFromPhysics() {
  if (!raycastVehicle || !engine || !engine->isRunning() || !node) return;
  if (rigidBody && rigidBody->getMotionState()) {
    btTransform transform;
    rigidBody->getMotionState()->getWorldTransform(transform);
    const Ogre::Vector3 p = toOgre(transform.getOrigin());
    const Ogre::Quaternion q = toOgre(transform.getRotation());
    // A pose with NaN or infinity is dropped, leaving the vehicle, car body and wheels where they
    // last were.
    if (!finiteVector(p) || !finiteVector(q)) return;
    const Ogre::Vector3 scale = node->getScale();
    // Undoes the offset applied at build time: a chassis at (10, 2, 0) with offset (0, 1, 0) and
    // scale 2 gives back (10, 0, 0).
    const Ogre::Vector3 position = p - q * (chassisOffset * scale);
    node->setPosition(position);
    node->setOrientation(q);
    if (ZrvBase3D* body = getDetachedCarBody()) {
      body->applyWorldTransform(position + q * (carBodySavedPosition * scale), q);
    }
  }
  // Taken after the node has been moved, since the wheels are expressed relative to the new pose.
  const NodeTransform vehicle = NodeTransform::worldOf(*node);
  const Ogre::Quaternion inverse = vehicle.orientation.Inverse();
  const int wheels = std::min(raycastVehicle->getNumWheels(), 4);
  for (int index = 0; index < wheels; ++index) {
    ZrvBase3D* wheel = getWheelObject(index);
    if (!wheel) continue;
    // With true, Bullet places the wheel from the chassis motion state, the same source as the
    // pose used above.
    raycastVehicle->updateWheelTransform(index, true);
    const btTransform& transform = raycastVehicle->getWheelInfo(index).m_worldTransform;
    if (Ogre::SceneNode* wheelNode = wheel->getNode()) {
      // World to vehicle space: with an unturned vehicle at (10, 0, 0) and scale 2, a wheel at
      // (14, 0, 0) gets the local position (2, 0, 0).
      wheelNode->setPosition(inverse * (toOgre(transform.getOrigin()) - vehicle.position) / vehicle.scale);
      wheelNode->setOrientation(inverse * toOgre(transform.getRotation()));
    }
  }
}

void ZrvVehicle::syncRigidBodyFromNode() {
  if (!rigidBody || !node) return;
  const Ogre::Quaternion orientation = node->getOrientation();
  btTransform transform;
  transform.setIdentity();
  transform.setRotation(toBullet(orientation));
  transform.setOrigin(toBullet(node->getPosition() + orientation * (chassisOffset * node->getScale())));
  rigidBody->setWorldTransform(transform);
  // syncSceneNodesFromPhysics reads the motion state, not the body, so a stale one could pull the
  // node back to its old pose.
  if (btMotionState* state = rigidBody->getMotionState()) state->setWorldTransform(transform);
  rigidBody->activate();
  refreshBodyBounds();
}

void ZrvVehicle::applyRenderPose(const Ogre::Vector3& renderPosition, const Ogre::Quaternion& renderOrientation,
                                 const Ogre::Vector3& positionOffset, const Ogre::Quaternion& rotationOffset) {
  ZrvBase3D::applyRenderPose(renderPosition, renderOrientation, positionOffset, rotationOffset);
  ZrvBase3D* body = getDetachedCarBody();
  if (!body || !body->getNode()) return;
  // The car body's node still holds its physics pose, so its distance is measured from the
  // unsmoothed vehicle position. Render position (12, 0, 0), offset (2, 0, 0), no rotation offset
  // and a body at (10, 1, 0) give (12, 1, 0).
  const Ogre::Vector3 physicsPosition = renderPosition - positionOffset;
  const Ogre::Vector3 c = body->getNode()->getPosition();
  const Ogre::Quaternion k = body->getNode()->getOrientation();
  body->applyWorldTransform(renderPosition + rotationOffset * (c - physicsPosition), rotationOffset * k);
}

}  // namespace Zorvane3D
