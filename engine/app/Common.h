#pragma once

namespace Ogre {
class RenderWindow;
}

namespace Zorvane3D::Common {

// The program's main render window (the application context's first
// window). Null until the host program stores its window here, and again
// once the context that made the window has shut down.
extern Ogre::RenderWindow* window;

}  // namespace Zorvane3D::Common
