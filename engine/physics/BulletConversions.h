/*
 * Copies vectors between Ogre and Bullet component by component, without changing axes or units.
 */
#pragma once

#include <LinearMath/btVector3.h>
#include <OgreVector.h>

namespace Zorvane3D {

inline btVector3 toBullet(const Ogre::Vector3& value) { return {value.x, value.y, value.z}; }
inline Ogre::Vector3 toOgre(const btVector3& value) { return {value.x(), value.y(), value.z()}; }

}  // namespace Zorvane3D
