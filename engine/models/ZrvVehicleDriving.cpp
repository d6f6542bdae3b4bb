// The vehicle as a game object: the driving rule, the transform setters
// that keep chassis, car body and node together, and the properties that
// multiplayer synchronises.
#include "engine/models/ZrvVehicle.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvKeyboard.h"
#include "utils/core/ZrvLog.h"

#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

// Key names of one steering mode. Each direction has two slots, and a null second slot means that
// the mode uses a single key for it.
struct KeySet {
  const char* mode;
  const char* forward[2];
  const char* backward[2];
  const char* left[2];
  const char* right[2];
};

constexpr KeySet kKeySets[] = {
    {"Direction keys", {"Up", nullptr}, {"Down", nullptr}, {"Left", nullptr}, {"Right", nullptr}},
    {"Wasd keys", {"W", nullptr}, {"S", nullptr}, {"A", nullptr}, {"D", nullptr}},
    {"Wasd + Direction keys", {"Up", "W"}, {"Down", "S"}, {"Left", "A"}, {"Right", "D"}},
};

// Null slots are skipped before the keyboard is asked, so a mode with one key per direction needs
// no placeholder name.
bool anyKeyDown(const ZrvKeyboard& keyboard, const char* const (&names)[2]) {
  for (const char* name : names) {
    if (name && keyboard.isKeyDown(name)) return true;
  }
  return false;
}

// Gives -1 for any name other than "x", "y" or "z", which the property functions below take to
// mean that it is no coordinate.
int axisOf(const std::string& name) { return name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1; }

}  // namespace

void ZrvVehicle::onFrameUpdate(float /*frameTime*/) {
  try {
    // Without a built vehicle or a running engine nothing below happens, the decay of the steering
    // included.
    if (!raycastVehicle || !engine || !engine->isRunning()) return;
    const std::shared_ptr<ZrvKeyboard> keyboard = engine->getKeyboard();
    if (autoKeys != 0 && keyboard) {
      // Both forces start from zero in each frame, so letting go of a key ends its effect. It also
      // means that values set by a script are overwritten while autoKeys is on.
      engineForce = 0;
      breakingForce = 0;
      // The mode is matched exactly, case included. An unknown mode leaves the four directions
      // dead, while Space still brakes.
      const auto keys = std::find_if(std::begin(kKeySets), std::end(kKeySets),
                                     [this](const KeySet& set) { return autoKeysMode == set.mode; });
      if (keys != std::end(kKeySets)) {
        if (anyKeyDown(*keyboard, keys->forward)) engineForce = engineForceAmount;
        // Tested after forward and assigned rather than added, so backward wins when both are
        // held.
        if (anyKeyDown(*keyboard, keys->backward)) engineForce = -breakForceAmount;
        // Steering adds up over frames against the decay below. With a steeringAmount of 0.05 it
        // settles at 0.45, since (0.45 + 0.05) * 0.9 is 0.45 again.
        if (anyKeyDown(*keyboard, keys->left)) vehicleSteering -= steeringAmount;
        if (anyKeyDown(*keyboard, keys->right)) vehicleSteering += steeringAmount;
      }
      if (keyboard->isKeyDown("Space")) breakingForce = handBreakAmount;
    }
    // The wheels come back towards straight ahead by themselves; a received
    // vehicle keeps the sender's steering.
    if (getMultiPlayerReceive() == 0) vehicleSteering *= 0.9f;
    // Applied after the decay and outside the autoKeys branch, so values from scripts and from
    // multiplayer are limited too.
    vehicleSteering = std::clamp(vehicleSteering, -kMaxSteering, kMaxSteering);
    const int wheels = raycastVehicle->getNumWheels();
    if (wheels > 0) {
      // Only the engine force is multiplied by the physics scale; the brake goes to Bullet as it
      // stands.
      const float force = engineForce * engine->getPhysicsScale();
      for (int index = 0; index < wheels; ++index) {
        raycastVehicle->applyEngineForce(force, index);
        raycastVehicle->setBrake(breakingForce, index);
      }
      raycastVehicle->setSteeringValue(vehicleSteering, 0);
      // Wheels 0 and 1 are the steered pair. The check keeps a vehicle with one wheel from
      // addressing a second.
      if (wheels != 1) raycastVehicle->setSteeringValue(vehicleSteering, 1);
    }
    syncSceneNodesFromPhysics();
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in ZrvVehicle::onFrameUpdate: ") + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error in ZrvVehicle::onFrameUpdate");
  }
}

// A detached car body is the place that callers see. Without one the vehicle's own node answers,
// and without a node the result is 0.
float ZrvVehicle::readAxis(int axis) {
  ZrvBase3D* body = getDetachedCarBody();
  if (body && body->getNode()) return body->getNode()->getPosition()[axis];
  return node ? node->getPosition()[axis] : 0.0f;
}

float ZrvVehicle::getX() { return readAxis(0); }
float ZrvVehicle::getY() { return readAxis(1); }
float ZrvVehicle::getZ() { return readAxis(2); }

// Replaces one component and keeps the other two, then hands the node's pose to the rigid body so
// that the two do not drift apart.
void ZrvVehicle::setNodeAxis(int axis, float value) {
  if (!node) return;
  Ogre::Vector3 position = node->getPosition();
  position[axis] = value;
  node->setPosition(position);
  syncRigidBodyFromNode();
}

// The getters read a detached car body, so the setters move the vehicle by
// as much as the car body must move: writing back what was read moves
// nothing.
void ZrvVehicle::placeAxis(int axis, float value) {
  if (!std::isfinite(value)) return;
  ZrvBase3D* body = getDetachedCarBody();
  Ogre::SceneNode* bodyNode = body ? body->getNode() : nullptr;
  if (!bodyNode || !node) return setNodeAxis(axis, value);
  Ogre::Vector3 shift = Ogre::Vector3::ZERO;
  // With the car body at 30 and the node at 10, setting 50 gives a shift of 20: the body goes to
  // 50 and the node to 30, their distance unchanged.
  shift[axis] = value - bodyNode->getPosition()[axis];
  bodyNode->translate(shift);
  setNodeAxis(axis, node->getPosition()[axis] + shift[axis]);
}

void ZrvVehicle::setX(float value) { placeAxis(0, value); }
void ZrvVehicle::setY(float value) { placeAxis(1, value); }
void ZrvVehicle::setZ(float value) { placeAxis(2, value); }

// `member` is one of the three Euler fields. It must be stored before the rotation is rebuilt from
// them, and the chassis follows last. NaN and infinities leave all of it as it was.
void ZrvVehicle::turnAxis(float& member, float value) {
  if (!std::isfinite(value)) return;
  member = value;
  updateRotationFromEulers();
  syncRigidBodyFromNode();
}

void ZrvVehicle::setRotationX(float value) { turnAxis(rotationX, value); }
void ZrvVehicle::setRotationY(float value) { turnAxis(rotationY, value); }
void ZrvVehicle::setRotationZ(float value) { turnAxis(rotationZ, value); }

void ZrvVehicle::updateRotationFromEulers() { ZrvModelBase::updateRotationFromEulers(); }

void ZrvVehicle::setOrientation(float x, float y, float z, float w) {
  // A quaternion off unit length would scale and shear the chassis.
  if (applyOrientation(Ogre::Quaternion(w, x, y, z))) syncRigidBodyFromNode();
}

// Scale, static and polygon changes run the base setter inside withoutChassis: the chassis in use
// stays the same body, and a new size reaches it only at the next build.
void ZrvVehicle::setScale(Ogre::Vector3 value) {
  withoutChassis([&] { ZrvModelBase::setScale(value); });
}

void ZrvVehicle::setScaleX(float value) {
  withoutChassis([&] { ZrvModelBase::setScaleX(value); });
}

void ZrvVehicle::setScaleY(float value) {
  withoutChassis([&] { ZrvModelBase::setScaleY(value); });
}

void ZrvVehicle::setScaleZ(float value) {
  withoutChassis([&] { ZrvModelBase::setScaleZ(value); });
}

void ZrvVehicle::setStatic(int value) {
  withoutChassis([&] { ZrvModelBase::setStatic(value); });
}

void ZrvVehicle::setPolygonCollisionKeepingChassis(int on) {
  withoutChassis([&] { setPolygonCollision(on); });
}

// Receiving switches the keys off, as local input would fight the sender's values. Going back to 0
// does not switch them on again.
void ZrvVehicle::setMultiPlayerReceive(int value) {
  ZrvBase3D::setMultiPlayerReceive(value);
  if (value != 0) autoKeys = 0;
}

std::vector<std::string> ZrvVehicle::getMultiplayerProps() {
  std::vector<std::string> names = ZrvBase3D::getMultiplayerProps();
  names.insert(names.end(), {"engineForce", "breakingForce", "vehicleSteering"});
  return names;
}

// Coordinates come from the node here, unlike getX, getY and getZ, which prefer the detached car
// body. The two can therefore differ while driving.
double ZrvVehicle::getNumericProp(const std::string& name) {
  if (const int axis = axisOf(name); axis >= 0) return node ? node->getPosition()[axis] : 0.0;
  if (name == "engineForce") return engineForce;
  if (name == "breakingForce") return breakingForce;
  if (name == "vehicleSteering") return vehicleSteering;
  return ZrvBase3D::getNumericProp(name);
}

void ZrvVehicle::setNumericProp(const std::string& name, double value) {
  // Multiplayer sends the node's coordinates, so they land on the node.
  const int axis = axisOf(name);
  const bool own = axis >= 0 || name == "engineForce" || name == "breakingForce" || name == "vehicleSteering";
  if (!own) return ZrvBase3D::setNumericProp(name, value);
  // A double such as 1e39 is finite but has no float value, and casting it would be undefined, so
  // it is dropped along with NaN and infinities.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return;
  const float number = static_cast<float>(value);
  if (axis >= 0) setNodeAxis(axis, number);
  else if (name == "engineForce") engineForce = number;
  else if (name == "breakingForce") breakingForce = number;
  else vehicleSteering = number;
}

}  // namespace Zorvane3D
