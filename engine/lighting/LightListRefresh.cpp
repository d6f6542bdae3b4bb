#include "engine/lighting/LightListRefresh.h"

#include <OgreSceneManager.h>

namespace Zorvane3D {

namespace {

// The list is renewed by a protected member of the scene manager: reach it
// through a pointer to member formed in a derived class.
struct LightListAccess : Ogre::SceneManager {
  using Find = void (Ogre::SceneManager::*)(const Ogre::Camera*);
  static Find find() { return &LightListAccess::findLightsAffectingFrustum; }
};

}  // namespace

void refreshLightsAffectingFrustum(Ogre::SceneManager& sceneManager, const Ogre::Camera* camera) {
  if (!camera) return;
  (sceneManager.*LightListAccess::find())(camera);
}

}  // namespace Zorvane3D
