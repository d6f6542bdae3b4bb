#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

// The engine's one material service, over OGRE's material and texture
// managers: colour materials named after their colour and flags, materials
// and textures from image bytes, per-object clones, alpha, blending and
// shadow settings, and the registries that say which materials belong to the
// running game. Materials and textures live in the default group "General"
// and are always looked up by name. Main thread only.
class MaterialManager {
 public:
  using CloneSet = std::unordered_set<std::string>;

  MaterialManager();

  // ---- Service and registries ----
  // The material when OGRE knows the name in the default group, else null.
  Ogre::MaterialPtr getMaterialSafe(const std::string& name) const;
  bool isMaterialLoaded(const std::string& name) const;
  // The named material emptied to one technique with one pass, or created;
  // its per-material records are forgotten.
  Ogre::MaterialPtr resetOrCreateMaterial(const std::string& name);
  void registerGameMaterial(const std::string& name);
  void registerMaterialFromPtr(const std::string& name, bool gameMaterial);
  bool isGameMaterial(const std::string& name) const;
  bool isEngineCreatedMaterial(const std::string& name) const;
  void registerNormalMapMaterial(const std::string& name);
  bool hasNormalMap(const std::string& name) const;
  // The engine's own materials, marks included, which documents may not
  // take over.
  static bool isBuiltInMaterial(const std::string& name);
  // Materials the engine names in code. OGRE draws an entity whose material
  // is missing with its plain white default and says nothing in the
  // engine's log: these check the name first. True when the material exists
  // in `group` (in any group for OGRE's auto-detect group name); otherwise
  // logs "Error in material lookup: no material named "<name>"".
  static bool checkNamedMaterial(const std::string& name, const std::string& group);
  // Gives every sub-entity the material after that check; a missing one is
  // still handed to OGRE, which draws its default.
  static void assignNamedMaterial(Ogre::Entity& entity, const std::string& name, const std::string& group);

  // ---- Colour materials ----
  // "0x"/"0X" and hexadecimal digits read as strtoul does, within 32 bits;
  // false (outputs untouched) for any other form.
  static bool getStrColorRGB(const std::string& text, float& red, float& green, float& blue);
  static std::string getColorMaterialName(Ogre::ColourValue colour, bool bothSides, bool lighting,
                                          bool selfIlluminated);
  std::string generateColorMaterial(Ogre::ColourValue colour, bool bothSides, bool lighting, bool selfIlluminated,
                                    bool gameMaterial);
  void generateColorMaterial(std::string name, Ogre::ColourValue colour, bool bothSides, bool lighting,
                             bool selfIlluminated, bool gameMaterial);
  bool hasColorMaterial(pugi::xml_node& node, Ogre::ColourValue& colour);
  void processColorMaterialNode(pugi::xml_node node, bool gameMaterial);
  void loadColorMaterials(pugi::xml_document* document, bool gameMaterial);
  bool updateColorMaterial(const std::string& name, const Ogre::ColourValue& colour, bool bothSides);
  void applyUnlitColorTexture(Ogre::Pass* pass, const std::string& materialName, const Ogre::ColourValue& colour);
  void updateColorTexture(const std::string& textureName, const Ogre::ColourValue& colour);

  // ---- Mark materials ----
  // The editor's marks over the scene (gizmo handles, the selection
  // outline, light arrows) draw with colour materials of their own: unlit,
  // never shared with the game's colour materials, never lit by the game's
  // lights, never a game material, so no reload drops or relights them.
  static std::string getMarkMaterialName(const Ogre::ColourValue& colour, bool bothSides);
  static bool isMarkMaterial(const std::string& name);
  // The mark material's name, made when missing.
  std::string generateMarkMaterial(const Ogre::ColourValue& colour, bool bothSides);

  // ---- Image-backed materials ----
  bool generateMaterial(std::string name, std::string imageType, std::vector<std::uint8_t>& bytes, int mipmapCount,
                        bool lighting, bool bothSides, bool gameMaterial);
  bool generateMaterialFromExistingTexture(const std::string& name, const std::string& textureName, bool lighting,
                                           bool bothSides);
  bool updateMaterialTexture(const std::string& name, const std::string& imageType, std::vector<std::uint8_t>& bytes,
                             int mipmapCount);
  bool addTextureUnit(const std::string& materialName, const std::string& unitName, const std::string& imageType,
                      std::vector<std::uint8_t>& bytes);
  // A resource of the default group whole; names from documents may not be
  // absolute or climb with "..".
  static bool loadTextureData(const std::string& fileName, std::vector<std::uint8_t>& bytes);
  // The picture file `fileName` of the default group as its texture, the
  // one loaded already when there is one. A failed load throws and leaves
  // nothing under the name: OGRE's unloaded stand-in would be taken for the
  // picture by the next object naming it, and drawn as a checkerboard.
  static Ogre::TexturePtr loadPictureTexture(const std::string& fileName);

  // ---- Releasing ----
  template <class ResourceManager>
  static void releaseOgreResource(const std::string& name);
  static void releaseMaterialResource(const std::string& name);
  static void releaseTextureResource(const std::string& name);
  // Drops every game material with what the service made for it.
  void cleanGameMaterials();

  // ---- Per-object clones ----
  Ogre::MaterialPtr registerClone(const std::string& sourceName, const std::string& ownerId);
  void unregisterClone(const std::string& cloneName);
  const CloneSet& getClonesOf(const std::string& sourceName) const;
  bool isClone(const std::string& name) const;
  std::string getSourceMaterial(const std::string& name) const;
  void buildCloneFromSource(const Ogre::MaterialPtr& clone, const Ogre::MaterialPtr& source);
  static void copyMaterialPassProperties(const Ogre::MaterialPtr& destination, const Ogre::MaterialPtr& source);
  void rebuildClones(const std::string& sourceName);
  void updateCloneColorTextures(const std::string& sourceName, const Ogre::ColourValue& colour);

  // ---- Alpha, blending, shadows and textures ----
  void setMaterialAlpha(const std::string& name, float alpha);
  void updateMaterialPassesAlpha(Ogre::MaterialPtr material, float alpha, bool restoreOpaque);
  void setMaterialAlphaBlending(const std::string& name, bool enabled, bool shadowsNeeded);
  void setMaterialAlphaThreshold(const std::string& name, float threshold);
  static void applyBlendingAndCulling(const Ogre::MaterialPtr& material, bool blend, bool bothSides);
  void setMaterialReceiveShadows(const std::string& name, bool receive);
  void setMaterialShadowType(const std::string& name, const std::string& shadowType);
  std::string getMaterialShadowType(const std::string& name) const;
  void setMaterialCastSelfShadow(const std::string& name, bool cast);
  bool getMaterialCastSelfShadow(const std::string& name) const;
  bool materialNeedsShadows(const std::string& name) const;
  static Ogre::Pass* getFirstPass(const Ogre::MaterialPtr& material);
  static void applyColorToAllPasses(const Ogre::MaterialPtr& material, const Ogre::ColourValue& colour, bool keepAlpha);
  static void applyTextureToAllPasses(const Ogre::MaterialPtr& material, const Ogre::TexturePtr& texture);
  void updateSelfIlluminationTextureAlpha(Ogre::MaterialPtr material, const std::string& name,
                                          const std::string& sourceName, float alpha);

  // ---- Light pickers and lighting modes ----
  // A material's picker comes from the objects that show it or from the
  // document's material; the document's wins while it names a light that
  // exists. Lighting is active while some light shows.
  using PickerMap = std::unordered_map<std::string, std::string>;
  void setLightPicker(const std::string& materialName, const std::string& picker);
  // True when the picker is not empty.
  bool setMaterialDefinedLightPicker(const std::string& materialName, const std::string& picker);
  std::string resolveEffectiveLightPicker(const std::string& materialName) const;
  void resolveAllLightPickers();
  // The picker in force under the name itself (a clone's own name).
  std::string getMaterialLightPicker(const std::string& materialName) const;
  // For a clone, its source's picker.
  bool hasMaterialLightPicker(const std::string& materialName) const;
  // The picker's combined mask (0x7FFFFFFF instead of 0), else the global
  // mask; a clone's is its source's.
  std::uint32_t getMaterialLightMask(const std::string& materialName) const;
  const PickerMap& getEffectiveLightPickers() const { return effectiveLightPickers; }
  // At a game reload: every picker and shadow type, and the self-lit
  // records of the game's materials (those of the editor's stay).
  void clearLightPickers();
  void bakeLightPickerAmbient(const std::string& materialName, const std::string& picker, bool lightingActive);
  void applyLightPickerLighting(const std::string& materialName, const std::string& picker, bool lightingActive);
  void updateLightPickerMaterials(bool lightingActive);
  void updateMaterialsForShowLights(bool showLights);
  void reapplyLightingState(const std::string& materialName);
  void applySelfIlluminationLighting(const std::string& materialName, const Ogre::ColourValue& colour, bool lit);
  void updateSelfIlluminationMaterials(bool lightingActive, bool showLights);
  void setupMaterialForLighting(const std::string& materialName, const Ogre::ColourValue& emissive);
  // Draws the first pass's colour whatever the lights do.
  void setMaterialUnlit(const std::string& materialName);
  void setEntityUnlit(Ogre::Entity* entity);
  void setMaterialFullAmbient(const std::string& materialName);
  // Every pass: self-illumination = diffuse x factor, ambient black.
  static void applyEmissiveFromDiffuse(const Ogre::MaterialPtr& material, const Ogre::ColourValue& factor);
  // The pass shows its diffuse colour at full brightness. The shader
  // generator draws a pass without lighting and without a texture white,
  // ignoring its colours: the pass stays lit, with black ambient and its
  // diffuse as self-illumination. True when its lighting was off.
  static bool showDiffuseUnlit(Ogre::Pass& pass);
  // A clone takes its source's picker lighting.
  void syncCloneLighting(const std::string& sourceName, const std::string& cloneName);

  // Read by tests and by the lighting pass.
  bool isFaded(const std::string& name) const { return fadedMaterials.count(name) != 0; }
  bool isSelfIlluminated(const std::string& name) const { return selfIlluminatedColours.count(name) != 0; }

 private:
  // Forgets what the service recorded for a material it is about to reset
  // or drop.
  void forgetMaterialRecords(const std::string& name);
  // Turns off what the first fade turned off, remembering what was on.
  void turnOffShadowsForFade(const Ogre::MaterialPtr& material, const std::string& name);
  void restoreShadowsAfterFade(const Ogre::MaterialPtr& material, const std::string& name);
  void relightSelfIlluminated(bool lit);

  std::set<std::string> gameMaterials;
  std::set<std::string> fadedMaterials;
  PickerMap effectiveLightPickers;
  PickerMap objectLightPickers;
  PickerMap materialLightPickers;
  std::unordered_map<std::string, std::string> shadowTypes;
  std::unordered_map<std::string, bool> castSelfShadow;
  std::unordered_map<std::string, Ogre::ColourValue> selfIlluminatedColours;
  std::set<std::string> normalMapMaterials;
  std::unordered_set<std::string> engineCreatedMaterials;
  std::unordered_map<std::string, CloneSet> clonesBySource;
  std::unordered_map<std::string, std::string> sourceByClone;
  // What a fade turned off (receive shadows, transparency casts shadows),
  // given back when the material is opaque again.
  struct ShadowsBeforeFade {
    bool receive = false;
    bool transparencyCasts = false;
  };
  std::unordered_map<std::string, ShadowsBeforeFade> shadowsBeforeFade;
  // Textures made for a material besides its own name: colour textures,
  // added units. Released with the game materials.
  std::unordered_map<std::string, std::set<std::string>> madeTextures;

  static const CloneSet emptyCloneSet;
};

}  // namespace Zorvane3D
