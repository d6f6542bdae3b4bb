#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace Zorvane3D {

// A filled, axis-aligned rectangle on the 2D canvas, drawn beneath every
// ImGui window. Its size is in canvas units; its pivot is an offset in
// unscaled canvas units.
class ZrvRectangle : public ZrvBase2D {
 public:
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

  ZrvRectangle() = default;
  ~ZrvRectangle() override = default;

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

  void init() { updateRect(); }
  void updateRect();
  float getRectWidth() const { return rectWidth; }
  void setRectWidth(float value);
  float getRectHeight() const { return rectHeight; }
  void setRectHeight(float value);
  std::string getColor() const;
  void setColor(std::string value) { color = parseColorText(value); }
  std::uint32_t getColorValue() const { return color; }
  const Rect& getRect() const { return rect; }
  // Puts the rectangle into the engine's 2D list; the parent only matters
  // for images.
  void addToScene(ZrvBase2D* parentObject);
  static void initLua(lua_State* L);

 private:
  float rectWidth = 100.0f;
  float rectHeight = 100.0f;
  std::uint32_t color = 0xFFFFFF;
  Rect rect;
};

}  // namespace Zorvane3D
