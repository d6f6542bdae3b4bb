#pragma once

#include "engine/gizmo/GizmoType.h"

#include <OgreColourValue.h>
#include <OgrePlane.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>

// Geometry that the gizmo's drag handles share: the pointer's ray met with a
// handle's axis line or plane.
namespace Zorvane3D::GizmoGeometry {

const Ogre::Vector3 kUnit[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};
// Resting colours of the X, Y and Z axis handles and of the XY, XZ and YZ
// plane handles.
const Ogre::ColourValue kAxisColour[3] = {Ogre::ColourValue(1, 0, 0, 0.5f), Ogre::ColourValue(0, 1, 0, 0.5f),
                                          Ogre::ColourValue(0, 0, 1, 0.5f)};
const Ogre::ColourValue kPlaneColour[3] = {Ogre::ColourValue(1, 1, 0, 0.5f), Ogre::ColourValue(1, 0, 1, 0.5f),
                                           Ogre::ColourValue(0, 1, 1, 0.5f)};

// The element of the X, Y or Z axis handle (0-2), and of the XY, XZ or YZ
// plane handle.
inline GizmoActiveElement axisElement(int axis) {
  return static_cast<GizmoActiveElement>(static_cast<int>(GizmoActiveElement::XAxis) + axis);
}
inline GizmoActiveElement planeElement(int plane) {
  return static_cast<GizmoActiveElement>(static_cast<int>(GizmoActiveElement::XYPlane) + plane);
}

// The point of the line origin + t·direction closest to the ray's line.
Ogre::Vector3 closestPointOnAxisToRay(const Ogre::Ray& ray, const Ogre::Vector3& origin,
                                      const Ogre::Vector3& direction);

// Where the ray meets the plane on its forward side; false when it runs
// along the plane or meets it behind its origin.
bool meetPlane(const Ogre::Ray& ray, const Ogre::Plane& plane, Ogre::Vector3& point);

// The world directions spanning a plane handle's plane (XY, XZ or YZ) of an
// object turned by `orientation`.
void planeSpanningAxes(GizmoActiveElement plane, const Ogre::Quaternion& orientation, Ogre::Vector3& first,
                       Ogre::Vector3& second);

// A handle's colour under the pointer: alpha 0.75 instead of 0.5.
inline Ogre::ColourValue hover(Ogre::ColourValue colour) {
  colour.a = 0.75f;
  return colour;
}

}  // namespace Zorvane3D::GizmoGeometry
