// The terrain's answer to the engine's screen-point picks, which see only
// entities otherwise.
#include "engine/environment/ZrvTerrain.h"

#include <OgreRay.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>

namespace Zorvane3D {

bool ZrvTerrain::rayPick(const Ogre::Ray& ray, Ogre::uint32 queryMask, bool precise, float& distance) {
  // The same query flags an entity of this mask would carry.
  const Ogre::uint32 flags = mask == ChildObject ? 3u : static_cast<Ogre::uint32>(mask);
  Ogre::Terrain* terrain = getTerrain();
  if (!inScene || !isBuilt() || (flags & queryMask) == 0) return false;
  if (!precise) {
    const std::pair<bool, Ogre::Real> box = ray.intersects(terrain->getWorldAABB());
    if (!box.first) return false;
    distance = box.second;
    return true;
  }
  const Ogre::TerrainGroup::RayResult hit = mTerrainGroup->rayIntersects(ray);
  if (!hit.hit) return false;
  distance = ray.getOrigin().distance(hit.position);
  return true;
}

}  // namespace Zorvane3D
