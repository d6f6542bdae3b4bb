#pragma once

#include <string>

namespace Zorvane3D {

// The settings of the first-person camera kind and their defaults: held by
// the first-person controller itself, by the game camera controller that
// makes one, and by the editor camera controller that previews one. Angles
// in degrees, distances in world units.
struct ZrvFirstPersonSettings {
  // The mouse-look angles; a positive tilt looks down.
  float panAngle = 0.0f;
  float tiltAngle = 0.0f;
  // Walk as a physical character.
  bool collision = false;
  float characterHeight = 40.0f;
  float characterWidth = 80.0f;
  float characterDepth = 80.0f;
  float stepHeight = 10.0f;
  float pushForce = 1.0f;
  // "box" or "Box" gives a box collider, any other text a capsule.
  std::string collisionShape = "capsule";
  float walkSpeed = 5.0f;
  float strafeSpeed = 5.0f;
  float jumpSpeed = 6.5f;
  bool flyMode = false;
  bool enableLook = true;
  bool enableMove = true;
  bool mouseLock = false;
  bool forceFullScreen = false;
  float minTiltAngle = -80.0f;
  float maxTiltAngle = 80.0f;
  bool followMovingObjects = true;
  // "Direction keys", "Wasd keys" or "Wasd + Direction keys".
  std::string keysMode = "Wasd + Direction keys";

  // The defaults again, except the push force, following moving objects
  // and the keys, which a game sets once for its whole run.
  void resetToDefaults() {
    *this = {.pushForce = pushForce, .followMovingObjects = followMovingObjects, .keysMode = keysMode};
  }

  bool operator==(const ZrvFirstPersonSettings&) const = default;
};

}  // namespace Zorvane3D
