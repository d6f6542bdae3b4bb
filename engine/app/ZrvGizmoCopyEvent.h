#pragma once

#include "engine/app/ZrvEvent.h"

#include <OgreVector.h>

namespace Zorvane3D {

class ZrvBase3D;

// A copy arrow of the gizmo was used (type 17): copy the object along a
// direction, possibly asking for a repeat count or copying "smartly".
class ZrvGizmoCopyEvent : public ZrvEvent {
 public:
  ZrvGizmoCopyEvent(ZrvEventEnum type, ZrvBase3D* attachedObj, const Ogre::Vector3& direction,
                    bool repeatCountRequested, bool smartCopy)
      : ZrvEvent(type),
        attachedObj(attachedObj),
        direction(direction),
        repeatCountRequested(repeatCountRequested),
        smartCopy(smartCopy) {}

  ZrvBase3D* getAttachedObj() const { return attachedObj; }
  const Ogre::Vector3& getDirection() const { return direction; }
  bool isRepeatCountRequested() const { return repeatCountRequested; }
  bool isSmartCopy() const { return smartCopy; }

 private:
  ZrvBase3D* attachedObj;
  Ogre::Vector3 direction;
  bool repeatCountRequested;
  bool smartCopy;
};

}  // namespace Zorvane3D
