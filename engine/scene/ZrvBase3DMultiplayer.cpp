// Multiplayer identity of scene objects and the numeric properties through
// which the session reads and writes their state.
#include "engine/scene/ZrvBase3D.h"

#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreSceneNode.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Zorvane3D {

namespace {

struct NumericProperty {
  const char* name;
  float (ZrvBase3D::*get)();
  void (ZrvBase3D::*set)(float);
};

// Served through the virtual accessors, so an override also changes what
// the property reads and writes.
constexpr NumericProperty kNumericProperties[] = {
    {"x", &ZrvBase3D::getX, &ZrvBase3D::setX},
    {"y", &ZrvBase3D::getY, &ZrvBase3D::setY},
    {"z", &ZrvBase3D::getZ, &ZrvBase3D::setZ},
    {"rotationX", &ZrvBase3D::getRotationX, &ZrvBase3D::setRotationX},
    {"rotationY", &ZrvBase3D::getRotationY, &ZrvBase3D::setRotationY},
    {"rotationZ", &ZrvBase3D::getRotationZ, &ZrvBase3D::setRotationZ},
    {"orientationX", &ZrvBase3D::getOrientationX, &ZrvBase3D::setOrientationX},
    {"orientationY", &ZrvBase3D::getOrientationY, &ZrvBase3D::setOrientationY},
    {"orientationZ", &ZrvBase3D::getOrientationZ, &ZrvBase3D::setOrientationZ},
    {"orientationW", &ZrvBase3D::getOrientationW, &ZrvBase3D::setOrientationW},
    {"linearVelocityX", &ZrvBase3D::getLinearVelocityX, &ZrvBase3D::setLinearVelocityX},
    {"linearVelocityY", &ZrvBase3D::getLinearVelocityY, &ZrvBase3D::setLinearVelocityY},
    {"linearVelocityZ", &ZrvBase3D::getLinearVelocityZ, &ZrvBase3D::setLinearVelocityZ},
    {"angularVelocityX", &ZrvBase3D::getAngularVelocityX, &ZrvBase3D::setAngularVelocityX},
    {"angularVelocityY", &ZrvBase3D::getAngularVelocityY, &ZrvBase3D::setAngularVelocityY},
    {"angularVelocityZ", &ZrvBase3D::getAngularVelocityZ, &ZrvBase3D::setAngularVelocityZ},
};

const NumericProperty* findNumericProperty(const std::string& name) {
  for (const NumericProperty& property : kNumericProperties) {
    if (name == property.name) return &property;
  }
  return nullptr;
}

}  // namespace

void ZrvBase3D::setGuid(std::string value) {
  if (value == guid) return;
  ZrvMultiplayer* session = ZrvMultiplayer::getInstance();
  // Only this object's own registration goes; another object that took the
  // guid over keeps it.
  if (!guid.empty() && session->getModelByGuid(guid) == this) session->unregisterObject(guid);
  guid = std::move(value);
  if (!guid.empty()) session->registerObject(guid, this);
}

std::vector<std::string> ZrvBase3D::getMultiplayerProps() {
  return {"x",
          "y",
          "z",
          "orientationX",
          "orientationY",
          "orientationZ",
          "orientationW",
          "linearVelocityX",
          "linearVelocityY",
          "linearVelocityZ",
          "angularVelocityX",
          "angularVelocityY",
          "angularVelocityZ"};
}

double ZrvBase3D::getNumericProp(const std::string& name) {
  const NumericProperty* property = findNumericProperty(name);
  return property ? (this->*property->get)() : 0.0;
}

void ZrvBase3D::setNumericProp(const std::string& name, double value) {
  // Remote state: a value that is no finite float reaches no node or body.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return;
  if (const NumericProperty* property = findNumericProperty(name)) {
    (this->*property->set)(static_cast<float>(value));
  }
}

std::string ZrvBase3D::getResolvedPlayerName() const {
  if (!playerName.empty()) return playerName;
  // Up the live bindings of the scene graph, so an object that went away
  // (and took its node with it) is never read.
  for (const Ogre::Node* above = node ? node->getParent() : nullptr; above; above = above->getParent()) {
    const ZrvBase3D* owner = fromNode(above);
    if (!owner) break;
    if (!owner->playerName.empty()) return owner->playerName;
  }
  return {};
}

std::string ZrvBase3D::solObjectToString(const LuaValue& value) {
  switch (value.type()) {
    case LuaType::String:
      return value.as<std::string>();
    case LuaType::Integer:
      return std::to_string(static_cast<std::int32_t>(value.as<LuaInteger>()));
    case LuaType::Float: {
      const double number = std::trunc(value.as<double>());
      if (std::isnan(number)) return "0";
      constexpr double kLow = std::numeric_limits<std::int32_t>::min();
      constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
      return std::to_string(static_cast<std::int32_t>(number < kLow ? kLow : number > kHigh ? kHigh : number));
    }
    default:
      return {};
  }
}

}  // namespace Zorvane3D
