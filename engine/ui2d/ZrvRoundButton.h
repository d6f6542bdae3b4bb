#pragma once

#include "engine/ui2d/ZrvBox2D.h"

#include <imgui.h>

#include <string>

struct lua_State;

namespace Zorvane3D {

// A round on-screen key for touch screens: a translucent white disc with a
// dark outline that holds a named key down in the engine keyboard while it
// is pressed in a running game. The hit test is the circle, rim included.
class ZrvRoundButton : public ZrvBox2D {
 public:
  ZrvRoundButton() = default;
  ~ZrvRoundButton() override;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  bool isPointInside(float px, float py) override;
  void releaseInput() override;

  // Registers the press and release handlers, then lays the button out.
  void init();
  // Radius from the mean scale and the larger canvas factor, so the button
  // stays round on any viewport.
  void updateRect() override;
  // A new key while pressed lets go of the old one and holds the new one.
  void setKey(const std::string& value);
  std::string getKey() const { return key; }
  bool getPressed() const { return pressed; }
  // The key to the engine keyboard.
  void setKeyState(bool down);
  ImVec2 getCenter() const { return center; }
  float getRadius() const { return radius; }
  static void initLua(lua_State* L);

 private:
  void press();
  void release();

  std::string key;
  bool pressed = false;
  ImVec2 center;
  float radius = 40.0f;
  // The key name this button holds down (empty: none).
  std::string heldKey;
};

}  // namespace Zorvane3D
