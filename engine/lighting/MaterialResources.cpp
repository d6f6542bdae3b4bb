/*
 * Stateless helpers over OGRE's shader generator, materials and textures. Those that reach for the
 * generator or the texture manager ask for the singleton's pointer and do nothing, or return false
 * or an empty pointer, when there is none, so the same calls work in a program without rendering.
 * createColourTexture() makes the texture and leaves the filling to writeFirstPixel().
 */
#include "engine/lighting/MaterialResources.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgrePixelFormat.h>
#include <OgreShaderGenerator.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

namespace Zorvane3D::MaterialResources {

void removeShaderTechniques(const std::string& name, const std::string& group) {
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    generator->removeAllShaderBasedTechniques(name, group);
  }
}

void reShade(const std::string& name) {
  if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
    // Covers only the default shader scheme and the default resource group; a material of another
    // group isn't reached.
    generator->invalidateMaterial(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME, name, Ogre::RGN_DEFAULT);
  }
}

void rebuild(const Ogre::MaterialPtr& material) {
  // The argument lets OGRE split a pass that has more texture units than the hardware takes, so
  // the pass count may change here.
  material->compile(true);
  material->load(false);
}

void forEachPass(const Ogre::MaterialPtr& material, const std::function<void(Ogre::Pass&)>& visit) {
  if (!material) return;
  // The counts are read again at every step, so passes a visitor appends are visited too, and
  // removing one makes the loop skip its successor.
  for (unsigned short t = 0; t < material->getNumTechniques(); ++t) {
    Ogre::Technique* technique = material->getTechnique(t);
    if (!technique) continue;
    for (unsigned short p = 0; p < technique->getNumPasses(); ++p) {
      if (Ogre::Pass* pass = technique->getPass(p)) visit(*pass);
    }
  }
}

bool textureExists(const std::string& name) {
  auto* textures = Ogre::TextureManager::getSingletonPtr();
  return textures && textures->resourceExists(name, Ogre::RGN_DEFAULT);
}

Ogre::TexturePtr createColourTexture(const std::string& name, const Ogre::ColourValue& colour) {
  // Headless programs have no render system, so no textures and nothing
  // that draws.
  auto* textures = Ogre::TextureManager::getSingletonPtr();
  if (!textures) return {};
  // One pixel with no further mip levels. OGRE throws when the name is already taken in the group,
  // which textureExists() can tell beforehand.
  Ogre::TexturePtr texture = textures->createManual(
      name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 1, 1, 1, 0, Ogre::PF_BYTE_RGBA);
  writeFirstPixel(texture, colour);
  return texture;
}

bool writeFirstPixel(const Ogre::TexturePtr& texture, const Ogre::ColourValue& colour) {
  if (!texture) return false;
  Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
  if (!buffer) return false;
  // Discarding means the old pixel can't be read through this lock. The box belongs to the lock,
  // so the colour has to be packed before unlock().
  const Ogre::PixelBox& box = buffer->lock(Ogre::Box(0, 0, 1, 1), Ogre::HardwareBuffer::HBL_DISCARD);
  // Packed for the buffer's own format: channel order in memory differs
  // between formats.
  Ogre::PixelUtil::packColour(colour, box.format, box.data);
  buffer->unlock();
  return true;
}

void multiplyAlphaByTexture(Ogre::TextureUnitState& unit) {
  // Texture alpha 0.5 with diffuse alpha 0.5 gives 0.25. The last three numbers matter only to
  // manual sources and blends, which aren't used here.
  unit.setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_DIFFUSE, 1.0f, 1.0f, 0.0f);
}

}  // namespace Zorvane3D::MaterialResources
