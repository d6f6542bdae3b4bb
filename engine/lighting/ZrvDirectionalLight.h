#pragma once

#include "engine/lighting/ZrvDirectionalLightBase.h"

struct lua_State;

namespace Zorvane3D {

// The sun-like light of a game: an OGRE directional light on a node of its
// own, with texture shadows (LiSPSM camera, texture size from the shadow
// manager) whose distance is absolute or a fraction of the camera's far
// clip; a fraction follows every far-clip change (event 24). Scripts make
// it through the Lua type "ZrvDirectionalLight".
class ZrvDirectionalLight : public ZrvDirectionalLightBase {
 public:
  ZrvDirectionalLight();
  // Leaves the bus and the shadow manager; the OGRE light stays with the
  // scene manager.
  ~ZrvDirectionalLight() override;

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  // Back to a light with its settings and nothing in OGRE.
  void clear() override;
  void enableShadowsIfNeeded() override;
  void createDebugModel() override;
  void registerByName(const std::string& lightName) override;
  void unregisterByName(const std::string& lightName) override;
  // A new shadow quality or distance: a fraction keeps its fraction, an
  // absolute distance becomes the manager's.
  void reconfigureShadows() override;
  std::string getDebugModelNamePrefix() const override { return "DirectionalLight"; }

  float getShadowDistance() const { return shadowDistance; }
  // Above 0 and at most 1: a fraction of the far clip; else absolute.
  void setShadowDistance(float distance);
  float getShadowDistanceRatio() const { return shadowDistanceRatio; }
  bool setupDirectionalShadows();
  void cleanupPSSMShadows();
  // The camera's far clip when above 0 and below 1,000,000, else 10,000.
  float currentCameraFarClip() const;
  void refreshShadowDistanceFromRatio(float farClip);
  void removeFarClipListener();

  static void initLua(lua_State* L);

 protected:
  // The shadow manager's distance.
  float defaultShadowDistance() const override;
  bool setupShadows() override { return setupDirectionalShadows(); }
  void cleanupOwnShadows() override { cleanupPSSMShadows(); }

 private:

  float shadowDistanceRatio = 0.0f;
  int farClipListenerId = -1;
};

}  // namespace Zorvane3D
