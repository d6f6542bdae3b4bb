#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// A ring torus: a tube of circular section swept around the Y axis (`yUp`)
// or the Z axis. Its first row of vertices is the tube's outer equator.
class ZrvTorusPrimitive : public ZrvPrimitive3DBase {
 public:
  ZrvTorusPrimitive();

  // At least 0.001 each; a tube wider than the ring passes through itself.
  void setRadius(float value);
  float getRadius() const { return radius; }
  void setTubeRadius(float value);
  float getTubeRadius() const { return tubeRadius; }
  // Around the axis and around the tube, 3..100 each.
  void setSegmentsR(int value);
  int getSegmentsR() const { return segmentsR; }
  void setSegmentsT(int value);
  int getSegmentsT() const { return segmentsT; }
  void setYUp(int value);
  bool getYUp() const { return yUp; }

 private:
  void buildMesh();

  float radius = 100;
  float tubeRadius = 50;
  int segmentsR = 32;
  int segmentsT = 16;
  bool yUp = true;
};

}  // namespace Zorvane3D
