#pragma once

#include <OgreInput.h>

namespace Zorvane3D {

// An input listener that drives the camera and can be switched off or held.
class IZrvCameraController : public OgreBites::InputListener {
 public:
  virtual void setEnabled(int enabled) = 0;
  virtual bool getEnabled() const = 0;
  virtual void setPaused(int paused) = 0;
  virtual bool getPaused() const = 0;
};

}  // namespace Zorvane3D
