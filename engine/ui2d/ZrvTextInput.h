#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <string>

struct lua_State;

namespace Zorvane3D {

// A single-line text field in an ImGui window placed on the object's
// rectangle. The player types into it while a game runs; in edit mode it is
// greyed and takes no input.
class ZrvTextInput : public ZrvBase2D {
 public:
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  ZrvTextInput();
  ~ZrvTextInput() override = default;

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

  void init() { updateRect(); }
  // The laid-out height is always 30 canvas units; `height` is only kept.
  void updateRect();
  std::string getText() const { return text; }
  void setText(const std::string& value) { text = value; }
  float getWidth() const { return width; }
  void setWidth(float value);
  float getHeight() const { return height; }
  void setHeight(float value) { height = value; }
  const Rect& getRect() const { return rect; }
  const std::string& getImguiId() const { return imguiId; }
  void addToScene(ZrvBase2D* parentObject);
  static void initLua(lua_State* L);

 private:
  std::string text;
  float width = 200.0f;
  float height = 30.0f;
  Rect rect;
  std::string imguiId;
};

}  // namespace Zorvane3D
