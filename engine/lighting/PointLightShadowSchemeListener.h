#pragma once

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>

namespace Zorvane3D {

// Gives every material, when the point-light shadow scheme first asks for
// it, a depth technique built from the depth caster's programs: the
// drawn material's first texture (for its alpha) and its alpha times its
// fade, and the shared "lightPos" and "farClip" of the shadow mappers. One
// listener per process, installed by the first shadow mapper and removed
// at the engine's end.
class PointLightShadowSchemeListener : public Ogre::MaterialManager::Listener {
 public:
  explicit PointLightShadowSchemeListener(Ogre::MaterialPtr depthCaster) : depthCaster(std::move(depthCaster)) {}

  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  // Registers the listener for every scheme unless one is installed.
  static void install(const Ogre::MaterialPtr& depthCaster);
  static bool isInstalled();
  // Unregisters and deletes it, releasing the depth caster.
  static void remove();

 private:
  Ogre::MaterialPtr depthCaster;
};

}  // namespace Zorvane3D
