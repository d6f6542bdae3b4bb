#pragma once

#include "engine/lighting/ZrvDirectionalLightBase.h"

#include <OgrePrerequisites.h>

#include <string>

struct lua_State;

namespace Zorvane3D {

// The cone-shaped light of a game: an OGRE spotlight aimed by the
// direction, with inner and outer cone angles (full angles, degrees), a
// range that sets its attenuation and an intensity that scales its colours.
// It casts texture shadows as far as its range (at most 1000) and can show
// light shafts: camera-facing slices along its cone, drawn with its own
// clone of "Zorvane3D/LightShafts", which samples the spot's shadow texture.
// Scripts make it through the Lua type "ZrvSpotLight".
class ZrvSpotLight : public ZrvDirectionalLightBase {
 public:
  static constexpr const char* kShaftMaterial = "Zorvane3D/LightShafts";

  ZrvSpotLight();
  ~ZrvSpotLight() override;

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  void clear() override;
  void enableShadowsIfNeeded() override;
  // Also shows or removes the shafts as lighting now says.
  void updateLightState(bool active) override;
  void updateLightProperties() override;
  void createDebugModel() override;
  void registerByName(const std::string& lightName) override;
  void unregisterByName(const std::string& lightName) override;
  std::string getDebugModelNamePrefix() const override { return "SpotLight"; }

  float getInnerAngle() const { return innerAngle; }
  float getOuterAngle() const { return outerAngle; }
  float getRange() const { return range; }
  float getIntensity() const { return intensity; }
  // 0..90; the other angle follows so that inner never exceeds outer.
  void setInnerAngle(float value);
  void setOuterAngle(float value);
  // Above 0 (else 1).
  void setRange(float value);
  // 0 or above.
  void setIntensity(float value);

  float getShadowDistance() const { return shadowDistance; }
  // Above 0 while lighting is active sets shadows up at that distance.
  void setShadowDistance(float distance);
  bool setupSpotLightShadows();
  void cleanupShadows();

  // ---- Light shafts ----
  int getVolumetricEnabled() const { return volumetricEnabled; }
  float getVolumetricDensity() const { return volumetricDensity; }
  int getVolumetricQuality() const { return volumetricQuality; }
  std::string getVolumetricTexture() const { return volumetricTexture; }
  int getVolumetricNoiseEnabled() const { return volumetricNoiseEnabled; }
  float getVolumetricNoiseScale() const { return volumetricNoiseScale; }
  float getVolumetricNoiseSpeed() const { return volumetricNoiseSpeed; }
  float getVolumetricAttenuation() const { return volumetricAttenuation; }
  void setVolumetricEnabled(int value);
  // 0..1; stored only.
  void setVolumetricDensity(float value);
  // 1..200 slices.
  void setVolumetricQuality(int value);
  void setVolumetricTexture(const std::string& value);
  void setVolumetricNoiseEnabled(int value);
  // 0.1..10.
  void setVolumetricNoiseScale(float value);
  // 0..5.
  void setVolumetricNoiseSpeed(float value);
  // 0..1.
  void setVolumetricAttenuation(float value);

  void createVolumetricLighting();
  void destroyVolumetricLighting();
  void recreateVolumetricLighting();
  // One rebuild at the frame's end, however many changes ask for it.
  void scheduleVolumetricRecreate();
  // Builds or removes the shafts as the light and lighting say.
  void updateVolumetricVisibility();
  Ogre::BillboardSet* getVolumetricBillboards() const { return volumetricBillboards; }
  std::string getVolumetricMaterialName() const { return volumetricMaterialName; }
  bool isVolumetricRecreatePending() const { return volumetricRecreatePending; }

  static void initLua(lua_State* L);

 protected:
  // The range, at most 1000.
  float defaultShadowDistance() const override;
  bool setupShadows() override { return setupSpotLightShadows(); }
  void cleanupOwnShadows() override { cleanupShadows(); }

 private:
  // Files or drops the light's shadow request: its own shadows
  // (`shadowDistance` above 0) and the shafts' need of the shadow texture.
  bool updateShadowRequest();
  // Runs `action` on this light at the frame's end if it still exists.
  void deferOnSelf(void (*action)(ZrvSpotLight&));
  void bindShadowTexture(const Ogre::MaterialPtr& material);
  void makeSlices();
  // A rebuild keeps the shafts' share of the shadows, so the scene's
  // shadows do not go off and on in between.
  void destroyShafts(bool releaseShadowShare);
  void rebuildShafts();
  void retryMissingShadowTexture();

  float innerAngle = 30.0f;
  float outerAngle = 45.0f;
  float range = 300.0f;
  float intensity = 1.0f;

  Ogre::BillboardSet* volumetricBillboards = nullptr;
  int volumetricEnabled = 0;
  float volumetricDensity = 0.3f;
  int volumetricQuality = 100;
  std::string volumetricTexture;
  int volumetricNoiseEnabled = 1;
  float volumetricNoiseScale = 1.0f;
  float volumetricNoiseSpeed = 1.0f;
  float volumetricAttenuation = 0.5f;
  bool volumetricRecreatePending = false;
  bool volumetricRecreateScheduled = false;
  std::string volumetricMaterialName;
  // The shafts hold a share of the light's shadow request.
  bool shaftShadows = false;
  // The shadow-settings generation of the last retry for a missing shadow
  // texture: one retry per change of the settings.
  long retriedShadowGeneration = -1;
};

}  // namespace Zorvane3D
