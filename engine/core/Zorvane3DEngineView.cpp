// View settings of the engine's window.
#include "engine/core/Zorvane3DEngine.h"

#include <OgreRenderWindow.h>
#include <OgreViewport.h>

namespace Zorvane3D {

void Zorvane3DEngine::setBackgroundColor(const Ogre::ColourValue& colour) {
  if (!renderWindow) return;
  for (unsigned short index = 0; index < renderWindow->getNumViewports(); ++index) {
    renderWindow->getViewport(index)->setBackgroundColour(colour);
  }
}

void Zorvane3DEngine::setVSync(bool enabled) {
  if (renderWindow) renderWindow->setVSyncEnabled(enabled);
}

}  // namespace Zorvane3D
