#include "engine/ui2d/ZrvBase2D.h"

#include "engine/core/Zorvane3DEngine.h"

#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

#include <cmath>
#include <limits>

namespace Zorvane3D {

ZrvBase2D::ZrvBase2D()
    : engine(Zorvane3DEngine::getEngine()), window(engine ? engine->getWindow() : nullptr) {}

void ZrvBase2D::setVisible(float value) {
  // Truncated toward zero as a 32-bit integer: 0.5 hides, -1 shows. NaN and
  // values outside the integer range count as shown.
  if (std::isnan(value) || std::fabs(value) >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    visible = true;
    return;
  }
  visible = static_cast<std::int32_t>(value) != 0;
}

void ZrvBase2D::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {}

void ZrvBase2D::updateViewport(const Ogre::RenderTargetViewportEvent& event) {
  if (!window) return;
  if (const Ogre::Viewport* source = event.source) {
    viewport = {static_cast<float>(source->getActualLeft()), static_cast<float>(source->getActualTop()),
                static_cast<float>(source->getActualWidth()), static_cast<float>(source->getActualHeight())};
  } else {
    viewport = {0.0f, 0.0f, static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight())};
  }
}

}  // namespace Zorvane3D
