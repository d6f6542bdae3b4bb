#include "engine/lighting/ZrvLightArrow.h"

namespace Zorvane3D {

// 100 long, 3.5 thick, half-clear yellow, with a pointed tip.
ZrvLightArrow::ZrvLightArrow()
    : ZrvPointLine3D(100.0f, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::ColourValue(1.0f, 1.0f, 0.0f, 0.7f),
                     3.5f, true, false) {}

}  // namespace Zorvane3D
