#pragma once

#include <string>

namespace Zorvane3D {

// The settings of the camera kinds that watch a target, with their
// defaults: hover and follow orbit it at a distance, the spring hangs at an
// offset from it. Held by the game camera controller and by the editor
// camera controller that previews the kinds.
struct ZrvTargetCameraSettings {
  // The name of the object watched, none at first.
  std::string lookAtObject{};
  float distance = 250.0f;
  // The spring camera's offset from its target.
  float relativeX = 0.0f;
  float relativeY = 500.0f;
  float relativeZ = -1000.0f;
  float stiffness = 1.0f;
  float damping = 20.0f;
  float mass = 40.0f;

  bool operator==(const ZrvTargetCameraSettings&) const = default;
};

}  // namespace Zorvane3D
