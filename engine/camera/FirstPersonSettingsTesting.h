#pragma once

// For camera tests: every first-person setting away from its default, as
// the Lua a game's camera controller command runs and as the settings that
// result, and a readable print of the settings.

#include "engine/camera/ZrvFirstPersonSettings.h"

#include <ostream>

namespace Zorvane3D {

// Found by GoogleTest through the type's namespace.
inline void PrintTo(const ZrvFirstPersonSettings& s, std::ostream* out) {
  *out << "{pan " << s.panAngle << ", tilt " << s.tiltAngle << ", collision " << s.collision << ", character "
       << s.characterHeight << " x " << s.characterWidth << " x " << s.characterDepth << ", step " << s.stepHeight
       << ", push " << s.pushForce << ", shape '" << s.collisionShape << "', walk " << s.walkSpeed << ", strafe "
       << s.strafeSpeed << ", jump " << s.jumpSpeed << ", fly " << s.flyMode << ", look " << s.enableLook
       << ", move " << s.enableMove << ", mouse lock " << s.mouseLock << ", full screen " << s.forceFullScreen
       << ", tilt limits " << s.minTiltAngle << ".." << s.maxTiltAngle << ", follow moving " << s.followMovingObjects
       << ", keys '" << s.keysMode << "'}";
}

namespace Testing {

// Written to `engine.camera.cameraController`.
inline constexpr const char* kChangedFirstPersonLua =
    "local c = engine.camera.cameraController\n"
    "c.panAngle = 12; c.tiltAngle = 7; c.collision = 1\n"
    "c.characterHeight = 55; c.characterWidth = 30; c.characterDepth = 35; c.stepHeight = 14; c.pushForce = 3\n"
    "c.collisionShape = 'box'; c.walkSpeed = 7; c.strafeSpeed = 6; c.jumpSpeed = 9\n"
    "c.flyMode = 1; c.enableLook = 0; c.enableMove = 0; c.mouseLock = 1; c.forceFullScreen = 1\n"
    "c.minTiltAngle = -30; c.maxTiltAngle = 40; c.followMovingObjects = 0; c.keysMode = 'Wasd keys'";

inline ZrvFirstPersonSettings changedFirstPersonSettings() {
  return {.panAngle = 12,
          .tiltAngle = 7,
          .collision = true,
          .characterHeight = 55,
          .characterWidth = 30,
          .characterDepth = 35,
          .stepHeight = 14,
          .pushForce = 3,
          .collisionShape = "box",
          .walkSpeed = 7,
          .strafeSpeed = 6,
          .jumpSpeed = 9,
          .flyMode = true,
          .enableLook = false,
          .enableMove = false,
          .mouseLock = true,
          .forceFullScreen = true,
          .minTiltAngle = -30,
          .maxTiltAngle = 40,
          .followMovingObjects = false,
          .keysMode = "Wasd keys"};
}

}  // namespace Testing

}  // namespace Zorvane3D
