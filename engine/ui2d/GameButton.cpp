#include "engine/ui2d/GameButton.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/ui2d/WhiteCircleTexture.h"
#include "engine/ui2d/ZrvSprite.h"

#include <cstdint>

namespace Zorvane3D {

GameButton::GameButton() : textureId(loadWhiteCircleTexture()) {
  // The address keeps the names of buttons alive together apart.
  const std::string spriteName = "GameButton_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  sprite = std::make_shared<ZrvSprite>(spriteName, textureId, 256, 256, position, size, ImVec2(0, 0),
                                       ImVec4(1, 1, 1, 1), ImVec2(0, 0), ImVec2(1, 1));
  sprite->color = ImVec4(1, 1, 1, 0.5f);
  sprite->enableMouse(true);
}

GameButton::~GameButton() { releaseInput(); }

void GameButton::setPos(float px, float py) {
  position = ImVec2(px, py);
  if (sprite) sprite->position = position;
}

void GameButton::setSize(float width, float height) {
  size = ImVec2(width, height);
  if (sprite) sprite->size = size;
}

void GameButton::setKey(const std::string& value) {
  const bool held = sentDown;
  if (held) send(false);
  key = value;
  if (held) send(true);
}

void GameButton::setMouseButton(OgreBites::ButtonType button) {
  const bool held = sentDown;
  if (held) send(false);
  isMouseButton = true;
  mouseButton = button;
  if (held) send(true);
}

bool GameButton::gameRunning() const {
  const Zorvane3DEngine* live = liveEngine();
  return live && live->isRunning();
}

void GameButton::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!sprite || !visible) return;
  const bool wasPressed = pressed;
  // What the sprite saw while it drew in the previous frame.
  pressed = sprite->pressed;
  sprite->color = ImVec4(1, 1, 1, pressed ? 1.0f : 0.5f);
  if (pressed != wasPressed) {
    if (isMouseButton) {
      updateMouseButtonState();
    } else {
      updateKeyboardState();
    }
  }
  sprite->update();
  sprite->draw();
}

void GameButton::updateMouseButtonState() {
  if (gameRunning()) send(pressed);
}

void GameButton::updateKeyboardState() {
  if (gameRunning() && !key.empty()) send(pressed);
}

void GameButton::send(bool down) {
  if (isMouseButton) {
    if (const auto mouse = ZrvMouseManager::getInstance()) mouse->setMouseButtonDown(mouseButton, down);
    sentDown = down;
    return;
  }
  if (sendKeyState(key, down)) sentDown = down;
}

// Controls are dropped at every stop and rebuilt at every start: a button
// held at that moment lets go here, or the next game starts with it down.
void GameButton::releaseInput() {
  pressed = false;
  if (sentDown) send(false);
}

}  // namespace Zorvane3D
