/*
 * Picks the GLSL dialect from the name of OGRE's active render system, or an empty text when there
 * is none or it is not OpenGL.
 */
#include "engine/shaders/ZrvShader.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>

namespace Zorvane3D {

std::string ZrvShader::resolveShaderLanguage() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  const Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
  if (!system) return {};
  const std::string& name = system->getName();
  // This name contains "OpenGL" as well, so it has to be tested first.
  if (name.find("OpenGL ES") != std::string::npos) return "glsles";
  if (name.find("OpenGL") != std::string::npos) return "glsl";
  return {};
}

}  // namespace Zorvane3D
