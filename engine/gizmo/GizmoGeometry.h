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
