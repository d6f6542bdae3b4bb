// Terrains under the fog manager: their registry and the fog of their
// materials, which OGRE's terrain component makes and makes again.
#include "engine/lighting/ZrvFogManager.h"

#include "engine/environment/ZrvTerrain.h"
#include "engine/lighting/ZrvFog.h"

#include <OgreMaterial.h>
#include <OgreShaderGenerator.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>
#include <Terrain/OgreTerrainMaterialGenerator.h>

#include <algorithm>

namespace Zorvane3D {

// Pruning first keeps a terrain from being listed twice when it registers again. No fog is
// recomputed here.
void ZrvFogManager::registerTerrain(ZrvTerrain* terrain) {
  if (!terrain) return;
  pruneTerrain(terrain);
  // Only a terrain owned by a shared pointer can be held weakly.
  if (const std::shared_ptr<ZrvBase3D> owned = terrain->weak_from_this().lock()) {
    // The weak pointer comes from the ZrvBase3D base, and the cast back is valid because the
    // object was passed in as a ZrvTerrain.
    terrains.push_back(std::static_pointer_cast<ZrvTerrain>(owned));
  }
}

void ZrvFogManager::unregisterTerrain(ZrvTerrain* terrain) { pruneTerrain(terrain); }

// Also works from a terrain's destructor: its weak entry has expired by then and is removed as
// gone. A null argument removes just the expired entries.
void ZrvFogManager::pruneTerrain(ZrvTerrain* terrain) {
  terrains.erase(std::remove_if(terrains.begin(), terrains.end(),
                                [terrain](const std::weak_ptr<ZrvTerrain>& entry) {
                                  const std::shared_ptr<ZrvTerrain> held = entry.lock();
                                  return !held || held.get() == terrain;
                                }),
                 terrains.end());
}

void ZrvFogManager::regenerateTerrainMaterials() {
  Ogre::TerrainGlobalOptions* options = Ogre::TerrainGlobalOptions::getSingletonPtr();
  if (!options) return;
  if (const Ogre::TerrainMaterialGeneratorPtr& generator = options->getDefaultMaterialGenerator()) {
    // Terrains notice the mark when their material is next asked for, which updateTerrainFog does
    // through getMaterial.
    generator->_markChanged();
  }
}

void ZrvFogManager::updateTerrainFog(ZrvTerrain& terrain) {
  // Stays null when fog is inactive or when the terrain is unbound or bound to an unknown or
  // global fog. The passes are still written then, with the range beyond any distance, so an
  // earlier fog does not linger.
  const ZrvFog* own = nullptr;
  if (isFogActive()) {
    const auto binding = std::find_if(terrainFogs.begin(), terrainFogs.end(),
                                      [&](const auto& entry) { return entry.first == terrain.getName(); });
    if (binding != terrainFogs.end()) own = boundFog(binding->second);
  }
  Ogre::TerrainGroup* group = terrain.getTerrainGroup();
  if (!group) return;
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  for (const auto& slot : group->getTerrainIterator()) {
    // A slot can exist in the group before its terrain is loaded, so the instance may be null.
    Ogre::Terrain* instance = slot.second ? slot.second->instance : nullptr;
    if (!instance) continue;
    // Made again here when the scene fog's mode changed.
    const Ogre::MaterialPtr& material = instance->getMaterial();
    if (!material) continue;
    fogOwnProgramPasses(material, own);
    if (generator) {
      // Comes after the passes are written, so that shaders made again see the new settings.
      generator->invalidateMaterial(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME, material->getName(),
                                    material->getGroup());
    }
  }
}

}  // namespace Zorvane3D
