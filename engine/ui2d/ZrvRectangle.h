#pragma once

#include "engine/ui2d/ZrvBox2D.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace Zorvane3D {

// A filled, axis-aligned rectangle on the 2D canvas, drawn beneath every
// ImGui window. Its size is in canvas units; its pivot is an offset in
// unscaled canvas units.
class ZrvRectangle : public ZrvBox2D {
 public:
  ZrvRectangle() = default;
  ~ZrvRectangle() override = default;

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void init() { updateRect(); }
  void updateRect() override;
  float getRectWidth() const { return rectWidth; }
  void setRectWidth(float value);
  float getRectHeight() const { return rectHeight; }
  void setRectHeight(float value);
  std::string getColor() const;
  void setColor(std::string value) { color = parseColorText(value); }
  std::uint32_t getColorValue() const { return color; }
  static void initLua(lua_State* L);

 private:
  float rectWidth = 100.0f;
  float rectHeight = 100.0f;
  std::uint32_t color = 0xFFFFFF;
};

}  // namespace Zorvane3D
