#pragma once

#include "engine/primitives/ZrvPrimitive3DBase.h"

namespace Zorvane3D {

// A (p, q) torus knot: a closed curve winding p times around the shape's
// axis (Y with `yUp`, else Z) and q times through the hole, with a round
// tube swept along it.
class ZrvKnotPrimitive : public ZrvPrimitive3DBase {
 public:
  ZrvKnotPrimitive();

  // At least 0.001 each.
  void setRadius(float value);
  float getRadius() const { return radius; }
  void setTubeRadius(float value);
  float getTubeRadius() const { return tubeRadius; }
  // Rings along the curve, 3..300; segments around the tube, 3..100.
  void setTubularSegments(int value);
  int getTubularSegments() const { return tubularSegments; }
  void setRadialSegments(int value);
  int getRadialSegments() const { return radialSegments; }
  // 1..20 each.
  void setPWindings(int value);
  int getPWindings() const { return pWindings; }
  void setQWindings(int value);
  int getQWindings() const { return qWindings; }
  void setYUp(int value);
  bool getYUp() const { return yUp; }

  // The curve's point at parameter t, with the knot's axis along Z.
  static Ogre::Vector3 calculatePositionOnCurve(float t, float p, float q, float radius);

 private:
  void buildMesh();

  float radius = 100;
  float tubeRadius = 30;
  int tubularSegments = 64;
  int radialSegments = 8;
  int pWindings = 2;
  int qWindings = 3;
  bool yUp = true;
};

}  // namespace Zorvane3D
