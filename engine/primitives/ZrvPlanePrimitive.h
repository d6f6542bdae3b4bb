#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// A flat rectangle divided into a grid of quads, with one face: horizontal
// facing +Y (`yUp`), or upright in the XY plane facing -Z. Texture
// coordinates run from (0, 0) at the (-X, -Z) corner (-X, -Y with Z up) to
// (1, 1) at the opposite one.
class ZrvPlanePrimitive : public ZrvPrimitive3DBase {
 public:
  // The arguments are stored as given; segment counts are at least 1.
  explicit ZrvPlanePrimitive(float width = 100, float height = 100, int segmentsW = 1, int segmentsH = 1,
                             bool yUp = true);

  // Magnitude at least 0.001; the sign is kept but does not mirror the plane.
  void setWidth(float value) override;
  float getWidth() const override { return planeWidth; }
  void setHeight(float value) override;
  float getHeight() const override { return planeHeight; }
  // 1..100 each.
  void setSegmentsW(int value);
  int getSegmentsW() const { return segmentsW; }
  void setSegmentsH(int value);
  int getSegmentsH() const { return segmentsH; }

 private:
  void buildMesh();

  float planeWidth;
  float planeHeight;
  int segmentsW;
  int segmentsH;
  bool yUp;
};

}  // namespace Zorvane3D
