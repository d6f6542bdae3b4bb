// The engine's own on-screen joystick and the joystick lookup of scripts.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/ui2d/ZrvJoystick.h"

namespace Zorvane3D {

void Zorvane3DEngine::setupJoystick() {
  // The old one lets go of what it holds as it goes.
  joystick = std::make_shared<ZrvJoystick>();
  joystick->setEngineJoystick(true);
}

void Zorvane3DEngine::updateJoystick(const Ogre::RenderTargetViewportEvent& event) {
  if (!joystick || running || joystick->getVisible() == 0.0f || !isMobile()) return;
  joystick->updateViewport(event);
  joystick->draw(event);
}

void Zorvane3DEngine::setJoystickVisible(bool visible) {
  if (joystick) joystick->setVisible(visible ? 1.0f : 0.0f);
}

std::shared_ptr<ZrvJoystick> Zorvane3DEngine::getJoystickByName(const std::string& name) const {
  for (const auto& object : objectList2D) {
    if (object && object->getName() == name) return std::dynamic_pointer_cast<ZrvJoystick>(object);
  }
  return nullptr;
}

}  // namespace Zorvane3D
