#pragma once

#include "engine/app/ZrvEventEnum.h"
#include "engine/lighting/ZrvLightBase.h"

#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

class ZrvPointLightShadowMapper;
class ZrvSphere;

// The omnidirectional light of a game. OGRE never lights it: its OGRE light
// stays hidden and only carries the colours and the attenuation, and the
// engine's point-light shader stage lights what its mask reaches, at full
// strength up to `radius` and falling to nothing at `fallOff`. With shadows
// it owns a cube shadow mapper; in the editor a translucent sphere of radius
// `fallOff` stands for it, and moving the sphere moves the light and its
// document element.
class ZrvPointLight : public ZrvLightBase {
 public:
  static constexpr float kDefaultRadius = 250.0f;
  static constexpr float kDefaultFallOff = 300.0f;
  static constexpr int kDefaultShadowMapSize = 512;

  ZrvPointLight();
  ~ZrvPointLight() override;

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  void clear() override;
  void enableShadowsIfNeeded() override;
  void setGizmoEnabled(int value) override;
  void setVisible(int value) override;
  void updateLightState(bool active) override;
  // Colours as the base, and the attenuation of range 10 x fallOff.
  void updateLightProperties() override;
  void createDebugModel() override;
  void removeDebugModel() override;
  void updateDebugModel() override;
  // The light takes the sphere's position when it moved by more than
  // 0.001 on an axis, and rewrites the element's existing "x", "y", "z".
  void syncDebugModelToLight() override;
  void showDebugModel() override;
  void hideDebugModel() override;
  void configureShadows() override;
  void registerByName(const std::string& name) override;
  void unregisterByName(const std::string& name) override;
  bool hasShadows() const override;
  void updateShadows() override;
  // The distance the cube map measures against: the shadow distance, with
  // -1 standing for max(radius, fallOff).
  float getShadowRange() const;

  float getRadius() const { return radius; }
  // Not above 0 (or NaN) gives 1.
  void setRadius(float value);
  float getFallOff() const { return fallOff; }
  // Not above 0 (or NaN) gives 1.
  void setFallOff(float value);
  int getAttachToCamera() const { return attachToCamera; }
  void setAttachToCamera(int value);
  // One camera-following step.
  void update();
  int getShadowMapSize() const { return shadowMapSize; }
  // Not above 0 gives 512; an existing mapper is built again at the size.
  void setShadowMapSize(int value);
  // A new mapper in place of any old one; without a complete one the light
  // runs unshadowed (shadow distance 0).
  void setupShadowMapper();
  void cleanupShadowMapper();
  void registerForCustomLighting();
  void unregisterFromCustomLighting();

  // What the shader stage reads.
  Ogre::ColourValue getDiffuseColour() const { return color * diffuse; }
  Ogre::ColourValue getSpecularColour() const { return color * specular; }
  const ZrvPointLightShadowMapper* getShadowMapper() const { return shadowMapper.get(); }
  const std::shared_ptr<ZrvSphere>& getDebugModel() const { return debugModel; }

  // Registers the Lua type "ZrvPointLight".
  static void initLua(lua_State* L);

 private:
  // The cast-shadows rule: on when the mode and lighting say so.
  bool wantsShadows() const;
  // Shadow distance max(radius, fallOff), then a mapper.
  void switchShadowsOn();
  void deleteShadowMapper();
  void removeListener(int& id, ZrvEventEnum type);

  std::shared_ptr<ZrvSphere> debugModel;
  std::unique_ptr<ZrvPointLightShadowMapper> shadowMapper;
  float radius = kDefaultRadius;
  float fallOff = kDefaultFallOff;
  int attachToCamera = 0;
  int shadowMapSize = kDefaultShadowMapSize;
  int cameraFollowListenerId = -1;
  int frameListenerId = -1;
  int attachListenerId = -1;
  int detachListenerId = -1;
};

}  // namespace Zorvane3D
