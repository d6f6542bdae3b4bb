#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <OgreInput.h>
#include <imgui.h>

#include <memory>
#include <string>

namespace Zorvane3D {

struct ZrvSprite;

// One round button of a mobile game's own on-screen controls, placed in
// display pixels. While a finger or the left button holds it, it keeps one
// key of the engine keyboard, or one mouse button of the mouse manager,
// down in the running game. Not in the engine's 2D list and not scriptable:
// only the mobile controls make, place and draw it.
class GameButton : public ZrvBase2D {
 public:
  GameButton();
  ~GameButton() override;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  void releaseInput() override;

  void setPos(float px, float py);
  void setSize(float width, float height);
  void setLabel(const std::string& value) { label = value; }
  // A new key or mouse button while held lets go of the old one first.
  void setKey(const std::string& value);
  // From then on the button drives that mouse button; the key is ignored.
  void setMouseButton(OgreBites::ButtonType button);
  // Send the current pressed state, while the game runs.
  void updateMouseButtonState();
  void updateKeyboardState();

  const std::string& getLabel() const { return label; }
  const std::string& getKey() const { return key; }
  bool getIsMouseButton() const { return isMouseButton; }
  OgreBites::ButtonType getMouseButton() const { return mouseButton; }
  bool isPressed() const { return pressed; }
  ImVec2 getPos() const { return position; }
  ImVec2 getSize() const { return size; }
  const std::shared_ptr<ZrvSprite>& getSprite() const { return sprite; }

 private:
  bool gameRunning() const;
  // Sends one state of the key or mouse button, remembering a sent down.
  void send(bool down);

  bool pressed = false;
  std::string key;
  std::string label;
  bool isMouseButton = false;
  OgreBites::ButtonType mouseButton = OgreBites::BUTTON_LEFT;
  ImTextureID textureId = nullptr;
  std::shared_ptr<ZrvSprite> sprite;
  ImVec2 position{0, 0};
  ImVec2 size{80, 80};
  // Whether the game holds this button's key or mouse button down now.
  bool sentDown = false;
};

}  // namespace Zorvane3D
