#pragma once

namespace Ogre {
class Camera;
class SceneManager;
}  // namespace Ogre

namespace Zorvane3D {

// OGRE keeps the lights that affected the last frame in a list it renews
// only when it draws. A light destroyed since stays listed until then, and
// the shader generator reads that list when a material is validated before
// the next frame (a game reloaded or rewound creates its materials in the
// same call that tore the old lights down). Renews the list at once.
void refreshLightsAffectingFrustum(Ogre::SceneManager& sceneManager, const Ogre::Camera* camera);

}  // namespace Zorvane3D
