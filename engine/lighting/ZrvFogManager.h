#pragma once

#include "engine/script/binding/LuaLife.h"

#include <OgrePrerequisites.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class ZrvFog;
class ZrvTerrain;

// The registry of the game's fogs and of what is bound to them: materials
// (with their per-object clones), water materials and terrains. Every change
// recomputes the whole fog state: the scene manager's fog from the first
// registered visible global fog, and per-pass overrides on whatever is bound
// to a fog of its own. Fog shows only while the engine's show-lights flag is
// on. One object per process, reached by Lua as `engine.fogManager`; main
// thread only.
//
// The RTSS fog stage writes fog code into a shader only when a fog mode was
// in force as the shader was made, and fog constants carry no mode: a
// shader with fog code that reads "no fog" (start 0, end 0 or 1) paints the
// fog colour everywhere. So a change of the scene fog's mode has every
// shader made again.
class ZrvFogManager {
 public:
  static ZrvFogManager* getInstance();

  // An empty name or a null fog registers nothing; a fog registered under
  // the same name is replaced.
  void registerFog(const std::string& name, ZrvFog* fog);
  void unregisterFog(const std::string& name);
  // Unregisters the entry only while it holds `holder`; true when it did.
  bool unregisterFog(const std::string& name, const ZrvFog* holder);
  ZrvFog* getFogByName(const std::string& name) const;
  // The scene-wide fog in force: the first registered visible global fog.
  ZrvFog* getActiveGlobalFog() const;

  void setFogEffectAllMaterials(const std::string& name, bool global);
  bool getFogEffectAllMaterials(const std::string& name) const;
  // The engine's show-lights flag.
  bool isFogActive() const;

  void updateFog(const std::string& name);
  void updateFogState();
  void applySceneFog(ZrvFog* fog);
  void clearSceneFog();

  // The named material and its clones: fogged by a visible fog, otherwise
  // showing no fog even under a scene fog.
  void applyFogToMaterial(const std::string& materialName, ZrvFog* fog);
  // The named material and its clones follow the scene's fog again.
  void clearFogOnMaterial(const std::string& materialName);

  // An empty first name does nothing; an empty fog name unbinds.
  void bindMaterialToFog(const std::string& materialName, const std::string& fogName);
  void bindWaterToFog(const std::string& waterMaterialName, const std::string& fogName);
  void bindTerrainToFog(const std::string& terrainName, const std::string& fogName);

  // Terrains in the scene, held weakly; a terrain registers when it is
  // added and recomputes the state itself.
  void registerTerrain(ZrvTerrain* terrain);
  void unregisterTerrain(ZrvTerrain* terrain);
  // Drops the terrain and every terrain that has gone.
  void pruneTerrain(ZrvTerrain* terrain);
  // The terrain's own fog on every pass of its materials: a bound visible
  // fog that is not global, otherwise none. Its programs are made by
  // OGRE's terrain component, which writes fog code only under a scene fog.
  void updateTerrainFog(ZrvTerrain& terrain);

  // Back to an empty registry without a scene fog. Settings already made on
  // OGRE materials stay.
  void clear();

  // Read by tests.
  const std::string* materialBinding(const std::string& materialName) const;
  const std::string* waterBinding(const std::string& waterMaterialName) const;
  std::size_t fogCount() const { return fogs.size(); }

  // Registers the Lua type "ZrvFogManager".
  static void initLua(lua_State* L);

 private:
  ZrvFogManager() = default;

  using Bindings = std::unordered_map<std::string, std::string>;
  void bind(Bindings& bindings, const std::string& key, const std::string& fogName);
  bool isGlobal(const std::string& fogName) const;
  ZrvFog* firstVisible(const std::vector<std::string>& names) const;
  // A fog of a binding that is not global, or null.
  ZrvFog* boundFog(const std::string& fogName) const;
  // The stage runs per pixel in every shader of the scheme; done again for
  // a new shader generator.
  void configurePerPixelFog();
  // The fog's linear fog, or none for null. Has every shader of the scheme
  // made again when the scene fog's mode changes.
  void setSceneFog(const ZrvFog* fog);
  // Terrain materials are made again on their next use.
  static void regenerateTerrainMaterials();
  // Water and terrain draw with programs of their own that always read the
  // pass's fog constants, which carry no mode: "no fog" is a range beyond
  // any distance.
  static void fogOwnProgramPasses(const Ogre::MaterialPtr& material, const ZrvFog* fog);

  std::unordered_map<std::string, std::shared_ptr<ZrvFog>> fogs;
  // In the order they became global: the first visible one is the scene fog.
  std::vector<std::string> globalFogs;
  Bindings materialFogs;
  Bindings waterFogs;
  // Terrain name and fog name, in binding order.
  std::vector<std::pair<std::string, std::string>> terrainFogs;
  std::vector<std::weak_ptr<ZrvTerrain>> terrains;
};

// The one instance lives as long as the process: Lua borrows it.
template <>
struct LuaLife<ZrvFogManager> {
  static constexpr bool kOutlivesLua = true;
};

}  // namespace Zorvane3D
