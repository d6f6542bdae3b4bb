#pragma once

#include "engine/ui2d/ZrvBox2D.h"

#include <string>

struct lua_State;

namespace Zorvane3D {

// A single-line text field in an ImGui window placed on the object's
// rectangle. The player types into it while a game runs; in edit mode it is
// greyed and takes no input.
class ZrvTextInput : public ZrvBox2D {
 public:
  ZrvTextInput();
  ~ZrvTextInput() override = default;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void init() { updateRect(); }
  // The laid-out height is always 30 canvas units; `height` is only kept.
  void updateRect() override;
  std::string getText() const { return text; }
  void setText(const std::string& value) { text = value; }
  float getWidth() const { return width; }
  void setWidth(float value);
  float getHeight() const { return height; }
  void setHeight(float value) { height = value; }
  const std::string& getImguiId() const { return imguiId; }
  static void initLua(lua_State* L);

 private:
  std::string text;
  float width = 200.0f;
  float height = 30.0f;
  std::string imguiId;
};

}  // namespace Zorvane3D
