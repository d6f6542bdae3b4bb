// The engine's ownership of OGRE's terrain options: one object for the
// process, made on first use and freed before the root it depends on.
#include "engine/core/Zorvane3DEngine.h"

#include <Terrain/OgreTerrain.h>

namespace Zorvane3D {

void Zorvane3DEngine::TerrainOptionsDeleter::operator()(Ogre::TerrainGlobalOptions* options) const { delete options; }

Ogre::TerrainGlobalOptions* Zorvane3DEngine::getTerrainGlobalOptions() {
  if (Ogre::TerrainGlobalOptions* existing = Ogre::TerrainGlobalOptions::getSingletonPtr()) return existing;
  terrainGlobalOptions.reset(new Ogre::TerrainGlobalOptions());
  return terrainGlobalOptions.get();
}

void Zorvane3DEngine::releaseTerrainGlobalOptions() { terrainGlobalOptions.reset(); }

}  // namespace Zorvane3D
