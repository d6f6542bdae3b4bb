#pragma once

#include "engine/ui2d/ZrvBase2D.h"

namespace Zorvane3D {

// The base of widgets laid out as one screen rectangle: every geometry
// setter lays the box out again at once, so hit tests follow each change
// and not only the next draw. The pivot is an offset in unscaled canvas
// units, scaled by 1280 x 720 also in portrait mode.
class ZrvBox2D : public ZrvBase2D {
 public:
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
  };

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
  bool isPointInside(float px, float py) override;

  // Lays out `rect` and the cached bounds from the last reported viewport.
  virtual void updateRect() = 0;
  const Rect& getRect() const { return rect; }
  // Puts the widget into the engine's 2D list; the parent only matters for
  // images.
  void addToScene(ZrvBase2D* parentObject);

 protected:
  // Screen pixels per canvas unit in each direction.
  float unitX() const { return viewport.width / 1280.0f; }
  float unitY() const { return viewport.height / 720.0f; }
  // Places a box of the given screen size at (x, y) less the scaled pivot.
  void placeBox(float width, float height);

  Rect rect;
};

}  // namespace Zorvane3D
