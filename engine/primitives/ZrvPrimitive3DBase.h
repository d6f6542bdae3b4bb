#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <cstddef>
#include <string>

namespace Zorvane3D {

// The base of the procedural shapes: a scene object whose geometry is
// generated from a few parameters into its ManualObject and turned into a
// named mesh and a new entity on every build. Shapes are centred on the
// object's origin, faces counter-clockwise from outside; each vertex carries
// position, normal, tangent and one texture coordinate.
//
// Setters follow one rule: a size is clamped, stored and always rebuilt; a
// segment count is compared unclamped with the stored one and rebuilt only
// when it differs. After clear nothing is built any more.
class ZrvPrimitive3DBase : public ZrvBase3D {
 public:
  bool isMesh() const override { return true; }

 protected:
  // Throws std::runtime_error when the engine has no scene manager (the
  // compiler's headless engine): a shape needs a scene to build in.
  explicit ZrvPrimitive3DBase(std::string typeWord);

  // Stores `value` clamped to low..high when it differs from `stored`
  // unclamped; true when the shape must be rebuilt.
  static bool changeCount(int& stored, int value, int low, int high);
  // Size rules. At least 0.001 (infinities and NaN give 0.001).
  static float atLeastMinimum(float value);
  // A magnitude above 0.001 as given, sign included; otherwise 0.001 with a
  // negative argument's sign (infinities and NaN give 0.001).
  static float signedMinimum(float value);
  // Magnitude at least 0.001, sign as given (infinities and NaN give 0.001).
  static float magnitudeMinimum(float value);
  // Positive or 0 (infinities and NaN give 0).
  static float positiveOrZero(float value);
  // For sizes whose vertices reach `factor` times the size plus `rest` from
  // the centre along an axis: `value`, or the largest size that keeps the
  // span of the vertices on that axis (twice that reach) a finite float
  // (never below 0.001), logged when it is made smaller. OGRE's bounds
  // overflow, and assert, past that span.
  float withinFloatRange(float value, double factor, double rest, const char* property) const;
  // A position computed in double, each coordinate held inside the float
  // range, where rounding at the range's edge could otherwise overflow.
  static Ogre::Vector3 finitePosition(double x, double y, double z);

  // One build: beginMesh empties the ManualObject and opens its one
  // triangle-list section (false after clear: build nothing), the shape
  // emits its vertices and triangles, endMesh closes the section and
  // converts it.
  bool beginMesh(std::size_t vertexCount, std::size_t indexCount);
  void vertex(const Ogre::Vector3& position, const Ogre::Vector3& normal, const Ogre::Vector3& tangent, float u,
              float v);
  void triangle(Ogre::uint32 a, Ogre::uint32 b, Ogre::uint32 c);
  void endMesh();
  // The material the section is built with; the real one comes after the
  // conversion, through the object's texture.
  virtual std::string sectionMaterialName() const { return "defaultMaterial"; }

 private:
  // Turns the written geometry into the object's mesh and a new entity under
  // the same names on the same node; the object's texture, material state,
  // shadow switches and outline go onto the new entity.
  void convertToMesh();
  // A mesh without geometry under the object's mesh name, for a build that
  // emitted nothing.
  Ogre::MeshPtr emptyMesh() const;
};

}  // namespace Zorvane3D
