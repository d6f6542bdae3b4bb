#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreMaterial.h>
#include <OgreTexture.h>

#include <memory>
#include <string>

struct lua_State;

namespace Zorvane3D {

class CubeMapManager;

// The game's sky: six pictures on the scene manager's sky box, drawn by a
// cube shader of its own and kept inside the camera's far clip. It draws
// nothing through its node. The scene has one sky box: the last one shown
// owns it, and only the owner turns it off or moves it.
class ZrvSkyBox : public ZrvBase3D {
 public:
  static constexpr const char* SKYBOX_VP_NAME = "ZrvSkyBox/VP";
  static constexpr const char* SKYBOX_FP_NAME = "ZrvSkyBox/FP";

  ZrvSkyBox();
  ~ZrvSkyBox() override;

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  void removeFromScene() override;
  void clear() override;

  std::string getRight() const { return faces[0]; }
  std::string getLeft() const { return faces[1]; }
  std::string getTop() const { return faces[2]; }
  std::string getBottom() const { return faces[3]; }
  std::string getFront() const { return faces[4]; }
  std::string getBack() const { return faces[5]; }
  void setRight(std::string value) { setFace(0, std::move(value)); }
  void setLeft(std::string value) { setFace(1, std::move(value)); }
  void setTop(std::string value) { setFace(2, std::move(value)); }
  void setBottom(std::string value) { setFace(3, std::move(value)); }
  void setFront(std::string value) { setFace(4, std::move(value)); }
  void setBack(std::string value) { setFace(5, std::move(value)); }

  std::string getMaterialName() const { return materialName; }
  // Whether the scene draws this sky now.
  bool isSkyShown() const { return shown; }
  std::string getComponentName() const;
  const Ogre::TexturePtr& getCubeTexture() const { return cubeTexture; }
  float getSkyBoxDistance() const;
  static float distanceForFarClip(float farClip);
  void onFarClipChanged(float farClip);
  void createCubeMaterial();
  void createSkyBox();

  static void initLua(lua_State* L);

 protected:
  // Hidden, the scene shows no sky; shown again, the built sky returns.
  void applyShown(bool drawn) override;

 private:
  void setFace(int index, std::string value);
  bool allFacesNamed() const;
  // Puts this sky on the scene at `distance` and takes the scene's sky
  // from its previous owner.
  void showSky(float distance);
  void hideSky();
  void addFarClipListener();
  void removeFarClipListener();
  void attachPrograms(Ogre::Pass& pass);

  std::string faces[6];
  std::string materialName;
  bool shown = false;
  int farClipListenerId = -1;
  Ogre::MaterialPtr material;
  std::shared_ptr<CubeMapManager> cubeMapManager;
  Ogre::TexturePtr cubeTexture;
};

}  // namespace Zorvane3D
