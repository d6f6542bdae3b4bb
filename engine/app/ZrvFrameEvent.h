#pragma once

#include "engine/app/ZrvEvent.h"

#include <OgreFrameListener.h>

namespace Zorvane3D {

// The frame event (11) and the pre-physics event (23): OGRE's frame timing
// and the engine's delta value (60 x the frame's seconds).
class ZrvFrameEvent : public ZrvEvent {
 public:
  explicit ZrvFrameEvent(ZrvEventEnum type) : ZrvEvent(type) {}

  const Ogre::FrameEvent& getFrameEvent() const { return frameEvent; }
  void setFrameEvent(const Ogre::FrameEvent& event) { frameEvent = event; }
  float getDeltaTime() const { return deltaTime; }
  void setDeltaTime(float value) { deltaTime = value; }

 private:
  Ogre::FrameEvent frameEvent{};
  float deltaTime = 1.0f;
};

}  // namespace Zorvane3D
