#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// A capped cylinder whose two radii may differ, so it also draws truncated
// cones and, with a top radius of 0, cones. Its axis is Y (`yUp`) or Z; the
// top end lies at +Y, or at -Z with Z up.
class ZrvCylinderPrimitive : public ZrvPrimitive3DBase {
 public:
  // The arguments are stored as given; the defaults are the game's
  // cylinder. A cap is built only while its radius is above 0.
  explicit ZrvCylinderPrimitive(float topRadius = 50, float bottomRadius = 50, float height = 100,
                                int segmentsW = 16, int segmentsH = 1, bool topCap = true, bool bottomCap = true,
                                bool sideWall = true, bool yUp = true);

  // 0 or more.
  void setTopRadius(float value);
  float getTopRadius() const { return topRadius; }
  void setBottomRadius(float value);
  float getBottomRadius() const { return bottomRadius; }
  void setRadius(float value) { setBottomRadius(value); }
  float getRadius() const { return bottomRadius; }
  // At least 0.001.
  void setHeight(float value) override;
  float getHeight() const override { return cylinderHeight; }
  // Segments around the axis, 3..100.
  void setSegmentsW(int value);
  int getSegmentsW() const { return segmentsW; }
  // Rings of the side along the axis, 1..100.
  void setSegmentsH(int value);
  int getSegmentsH() const { return segmentsH; }

 protected:
  // The object's texture when that material exists; OGRE would draw a
  // missing one with its plain default.
  std::string sectionMaterialName() const override;

 private:
  void buildMesh();

  float cylinderHeight;
  float topRadius;
  float bottomRadius;
  int segmentsW;
  int segmentsH;
  bool topCap;
  bool bottomCap;
  bool sideWall;
  bool yUp;
};

}  // namespace Zorvane3D
