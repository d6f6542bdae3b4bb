#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// A UV sphere: rings of latitude between two poles on the Y axis (`yUp`) or
// the Z axis, texture v running from the negative pole to the positive one.
class ZrvSpherePrimitive : public ZrvPrimitive3DBase {
 public:
  ZrvSpherePrimitive();

  // At least 0.001.
  void setRadius(float value);
  float getRadius() const { return radius; }
  // Around the axis and from pole to pole, 2..100 each.
  void setSegmentsW(int value);
  int getSegmentsW() const { return segmentsW; }
  void setSegmentsH(int value);
  int getSegmentsH() const { return segmentsH; }
  void setYUp(int value);
  bool getYUp() const { return yUp; }

 private:
  void buildMesh();

  float radius = 50;
  int segmentsW = 16;
  int segmentsH = 12;
  bool yUp = true;
};

}  // namespace Zorvane3D
