#include "engine/ui2d/WhiteCircleTexture.h"

#include "utils/core/ZrvLog.h"

#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <cstdint>
#include <exception>
#include <string>

namespace Zorvane3D {

ImTextureID loadWhiteCircleTexture() {
  Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
  // Headless tools have no render system and so no textures.
  if (!textures || !Ogre::Root::getSingletonPtr() || !Ogre::Root::getSingleton().getRenderSystem()) return nullptr;
  // Said once for each run of failures, not for every control made.
  static bool failureLogged = false;
  try {
    const Ogre::TexturePtr texture =
        textures->load("white_circle.png", "General", Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_UNKNOWN, false);
    failureLogged = false;
    return texture ? reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle())) : nullptr;
  } catch (const std::exception& error) {
    // Scripts build controls from Lua: a missing image must not fail them.
    if (!failureLogged) ZrvLog::message(std::string("On-screen controls: cannot load white_circle.png: ") + error.what());
    failureLogged = true;
    return nullptr;
  }
}

}  // namespace Zorvane3D
