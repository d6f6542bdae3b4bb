#pragma once

#include "engine/lighting/LightMaskBits.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class ZrvBase3D;
class ZrvLightBase;

// The kinds of light, in lookup order: a name registered under several
// kinds is found under the first. A kind plugs in by registering its
// objects under its value.
enum class ZrvLightKind : std::uint8_t { Point, Directional, Spot };
inline constexpr std::size_t kLightKindCount = 3;

// The one registry of the game's lights: OGRE lights and their light-mask
// bits by name, light objects by kind and name, shadow needs, light pickers
// (comma-separated light names) and their baked ambient, and the scene's
// lighting state. An entity is lit by a light only when their masks share a
// bit. Main thread only.
class ZrvLightManager {
 public:
  // The one manager, made on first use and never destroyed.
  static ZrvLightManager* getInstance();

  ZrvLightManager(const ZrvLightManager&) = delete;
  ZrvLightManager& operator=(const ZrvLightManager&) = delete;

  // ---- OGRE lights and masks ----
  // Gives a new name its bit (a name already registered keeps its own, and
  // the OGRE light takes its place), sets it on the light and returns it;
  // 0 for a null light or an empty name.
  std::uint32_t registerLight(const std::string& name, Ogre::Light* light);
  // Removes the name only while `light` is the one registered under it, so
  // a later light of the same name keeps its entry; its bit is given back.
  bool unregisterLight(const std::string& name, const Ogre::Light* light);
  Ogre::Light* getLightByName(const std::string& name) const;
  std::uint32_t getLightMask(const std::string& name) const;
  std::vector<Ogre::Light*> getAllLights() const;
  // The OR of the masks of the lights that light every material.
  std::uint32_t getGlobalLightMask() const { return globalLightMask; }
  void updateGlobalLightMask();

  // ---- Light objects by kind ----
  // The registry keeps the light alive (it must be held by a shared
  // pointer already); a later light of the name takes the entry.
  void registerLightByName(ZrvLightKind kind, const std::string& name, ZrvLightBase* light);
  // Only `light`'s own entry goes; nothing while the manager clears.
  void unregisterLightByName(ZrvLightKind kind, const std::string& name, const ZrvLightBase* light);
  ZrvLightBase* getLightByKind(ZrvLightKind kind, const std::string& name) const;
  // The first kind, in lookup order, with a light of the name.
  ZrvLightBase* getLightObjectByName(const std::string& name) const;

  // ---- Point lights with shadow cube maps ----
  void registerPointLight(ZrvLightBase* light);
  void unregisterPointLight(const ZrvLightBase* light);
  // Per frame: each listed light with shadows refreshes them. A failure is
  // logged and ends the pass for this frame.
  void updatePointLightShadows();

  // ---- Shadow needs ----
  // A material's or object's shadow setting: "" and "None" mean none.
  static bool shadowTypeNeedsShadows(const std::string& shadowType);
  // Kept by name, also before a light of the name exists.
  void markLightNeedsShadows(const std::string& name);
  bool lightNeedsShadows(const std::string& name) const;
  void clearShadowRequirements() { lightsNeedingShadows.clear(); }
  // Every directional light rebuilds its shadows (new shadow settings).
  void reconfigureAllDirectionalShadows();

  // The next free automatic name: `base` and one more than the largest
  // number any document element's name ends in after that base.
  static std::string getNextLightName(const std::string& base);

  // Empties the manager for a game reload: lights are cleared through
  // their own clear, OGRE lights no light object owns are destroyed, and
  // masks start again at 1.
  void clear();

  // ---- Light pickers ----
  // The picker's names in order: cut at commas, spaces and tabs trimmed,
  // empty names dropped.
  static std::vector<std::string> splitTrimmedLightNames(const std::string& picker);
  // The global mask ORed with the named lights' masks.
  std::uint32_t getCombinedMask(const std::string& picker) const;
  // Whether some named light is registered with a mask.
  bool pickerHasNamedLight(const std::string& picker) const;
  void markLightsNeedingShadowsFromPicker(const std::string& picker);

  // ---- Ambient baking ----
  // Black (alpha 1) plus the baked ambient of each named light object.
  Ogre::ColourValue sumLightsAmbient(const std::string& picker) const;
  // The same over the lights that light every material.
  Ogre::ColourValue sumGlobalLightsAmbient() const;
  // 7/30 for materials the engine made, 1 for materials from files.
  static float materialAmbientReflectance(const std::string& material);
  // Bakes the picker's ambient into the material's self-illumination and
  // remembers the pair for the per-frame re-bake.
  void updateMaterialAmbient(const std::string& material, const std::string& picker);
  // Turns the first pass's lighting on (white colours, shininess 32) when
  // it is off; a lit pass and a mark material are left alone.
  void ensureMaterialLighting(const std::string& material);
  // Every sub-entity's material gets the picker and its ambient; the
  // entity gets the picker's mask.
  void setupEntityLighting(Ogre::Entity* entity, const std::string& picker);
  // Per frame: materials that gained techniques (the shader generator's)
  // since their last bake are baked again.
  void updatePendingRTSSClones();

  // ---- Lighting state ----
  // A game runs, or the editor shows lights.
  bool isLightingActive() const;
  // Lighting is active and some light object is visible.
  bool hasAnyVisibleLight() const;
  bool getLightEffectAllMaterials(const std::string& name) const;
  // A change of membership refreshes the lighting state.
  void setLightEffectAllMaterials(const std::string& name, bool enabled);
  void updateLightPickerMaterial(ZrvBase3D* object, const std::string& material, bool applyMask);
  // Each shared material once per pass (`processed`), each clone always.
  void updateGlobalLightMaterial(ZrvBase3D* object, const std::string& material, bool active, bool hasGlobalLights,
                                 std::unordered_set<std::string>& processed);
  // Light masks and material lighting of the document's objects.
  void updateAllEntityLightMasks();
  // Pushes the lighting state to every light, material and object and to
  // the scene's ambient colour (black while a light shows, else white).
  void updateLightingState();

 private:
  ZrvLightManager() = default;

  using LightObjects = std::unordered_map<std::string, std::shared_ptr<ZrvLightBase>>;
  // Owners of every light object, kinds in lookup order: a walk that calls
  // into lights must not walk the registries they change.
  std::vector<std::shared_ptr<ZrvLightBase>> copyLightObjects() const;

  std::unordered_map<std::string, Ogre::Light*> lights;
  std::unordered_map<std::string, std::uint32_t> lightMasks;
  std::array<LightObjects, kLightKindCount> lightsByKind;
  std::vector<std::shared_ptr<ZrvLightBase>> shadowPointLights;
  std::unordered_set<std::string> lightsNeedingShadows;
  std::unordered_map<std::string, std::string> materialAmbientPickers;
  std::unordered_set<std::string> effectAllMaterialLights;
  // Techniques each re-baked material had at its last re-bake.
  std::unordered_map<std::string, std::uint16_t> lastTechniqueCount;
  std::uint32_t globalLightMask = 0;
  LightMaskBits maskBits;
  bool clearing = false;
};

}  // namespace Zorvane3D
