#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <functional>
#include <string>

// OGRE steps the material service repeats. Internal to engine/lighting.
namespace Zorvane3D::MaterialResources {

// Drops the shader generator's techniques of a material, when there is a
// shader generator.
void removeShaderTechniques(const std::string& name, const std::string& group);
// Has the shader generator build the material's shaders again on next use.
void reShade(const std::string& name);
// compile(true), then load(false).
void rebuild(const Ogre::MaterialPtr& material);
// Every non-null pass of every non-null technique, in index order.
void forEachPass(const Ogre::MaterialPtr& material, const std::function<void(Ogre::Pass&)>& visit);
bool textureExists(const std::string& name);
// A 1 by 1 RGBA texture of the default group holding `colour`.
Ogre::TexturePtr createColourTexture(const std::string& name, const Ogre::ColourValue& colour);
// Writes `colour` into the first pixel of a texture's top level, packed for
// its format; false when it has no pixel buffer.
bool writeFirstPixel(const Ogre::TexturePtr& texture, const Ogre::ColourValue& colour);
// A texture unit shows the diffuse alpha times the texture's.
void multiplyAlphaByTexture(Ogre::TextureUnitState& unit);

}  // namespace Zorvane3D::MaterialResources
