#include "engine/app/Common.h"

namespace Zorvane3D::Common {

Ogre::RenderWindow* window = nullptr;

}  // namespace Zorvane3D::Common
