#pragma once

#include "engine/ui2d/ZrvBox2D.h"

#include <string>

struct ImFont;
struct lua_State;

namespace Zorvane3D {

// A push button sized to its label: a rounded blue-grey gradient with a
// border and a soft shadow. A press with any mouse button calls the game's
// "onClick" function while a game runs.
class ZrvButton : public ZrvBox2D {
 public:
  ZrvButton() = default;
  ~ZrvButton() override = default;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Registers the press and release handlers, then lays the button out.
  void init();
  void updateRect() override;
  std::string getLabel() const { return label; }
  void setLabel(const std::string& value);
  std::string getOnClick() const { return onClick; }
  void setOnClick(const std::string& value) { onClick = value; }
  bool isPressed() const { return pressed; }
  void invokeOnClick() { callScriptFunction(onClick); }
  static void initLua(lua_State* L);

 private:
  static ImFont* labelFont(float requested);

  std::string label;
  std::string onClick;
  bool pressed = false;
};

}  // namespace Zorvane3D
