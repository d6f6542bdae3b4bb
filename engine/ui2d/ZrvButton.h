#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <string>

struct ImFont;
struct lua_State;

namespace Zorvane3D {

// A push button sized to its label: a rounded blue-grey gradient with a
// border and a soft shadow. A press with any mouse button calls the game's
// "onClick" function while a game runs.
class ZrvButton : public ZrvBase2D {
 public:
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  ZrvButton() = default;
  ~ZrvButton() override = default;

  void setName(const std::string& value) override { ZrvBase2D::setName(value); }
  void setX(float value) override;
  void setY(float value) override;
  void setScaleX(float value) override;
  void setScaleY(float value) override;
  void setPivotX(float value) override;
  void setPivotY(float value) override;
  void setRealX(float value) override;
  void setRealY(float value) override;
  void* getNode() override { return this; }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  bool isPointInside(float px, float py) override;

  // Registers the press and release handlers, then lays the button out.
  void init();
  void updateRect();
  std::string getLabel() const { return label; }
  void setLabel(const std::string& value);
  std::string getOnClick() const { return onClick; }
  void setOnClick(const std::string& value) { onClick = value; }
  bool isPressed() const { return pressed; }
  void invokeOnClick() { callScriptFunction(onClick); }
  const Rect& getRect() const { return rect; }
  void addToScene(ZrvBase2D* parentObject);
  static void initLua(lua_State* L);

 private:
  static ImFont* labelFont(float requested);

  std::string label;
  std::string onClick;
  bool pressed = false;
  Rect rect;
};

}  // namespace Zorvane3D
