// Materials and textures from image bytes, and texture files of the default
// group.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialResources.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <stdexcept>

namespace Zorvane3D {

namespace {

// The first false keeps the stream from freeing the vector's memory when it closes, and the true
// marks the stream read-only. The bytes need to stay alive only during this call, since the loaded
// image holds its own decoded pixels. Data that cannot be decoded makes Ogre throw, and each
// caller here catches that.
Ogre::Image decode(std::vector<std::uint8_t>& bytes, const std::string& imageType) {
  // A stream over the caller's bytes, not a copy of them.
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
  Ogre::Image image;
  image.load(stream, imageType);
  return image;
}

// The name must be free in the default group, because createManual throws on a duplicate; callers
// release an earlier texture first. The pixels go into mip level 0, and the blit converts them
// when the image's own format differs from the one asked for.
Ogre::TexturePtr createTextureFrom(const std::string& name, const Ogre::Image& image, int mipmapCount,
                                   Ogre::PixelFormat format) {
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
      name, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, image.getWidth(), image.getHeight(), 1, mipmapCount, format);
  texture->getBuffer(0, 0)->blitFromMemory(image.getPixelBox());
  return texture;
}

Ogre::PixelFormat formatOf(const Ogre::Image& image) {
  return image.getHasAlpha() ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB;
}

// Steps shared by the two ways of making an image-backed material.
bool dressImageMaterial(const Ogre::MaterialPtr& material, const std::string& textureName, bool lighting,
                        bool bothSides) {
  // Reports false for a material without a pass, before anything is changed.
  Ogre::Pass* pass = MaterialManager::getFirstPass(material);
  if (!pass) return false;
  pass->setLightingEnabled(lighting);
  // These colours matter only to a lit pass. White diffuse and ambient let the picture show in its
  // own colours under the lights.
  if (lighting) {
    pass->setShininess(32.0f);
    pass->setAmbient(Ogre::ColourValue::White);
    pass->setDiffuse(Ogre::ColourValue::White);
    pass->setSpecular(Ogre::ColourValue::White);
  }
  if (bothSides) pass->setCullingMode(Ogre::CULL_NONE);
  pass->createTextureUnitState(textureName, 0);
  return true;
}

}  // namespace

bool MaterialManager::generateMaterial(std::string name, std::string imageType, std::vector<std::uint8_t>& bytes,
                                       int mipmapCount, bool lighting, bool bothSides, bool gameMaterial) {
  if (name.empty()) {
    ZrvLog::message("MaterialManager::generateMaterial - Skipping material with empty name");
    return false;
  }
  try {
    // Decoding comes before the old texture is released, so bytes that cannot be decoded leave the
    // existing texture and material as they were.
    const Ogre::Image image = decode(bytes, imageType);
    // Texture and material share one name. updateMaterialTexture relies on this when it looks for
    // the texture to replace.
    if (MaterialResources::textureExists(name)) releaseTextureResource(name);
    // Any negative count means the texture manager's default number of mipmaps; 0 and above are
    // passed on unchanged.
    const int mipmaps = mipmapCount < 0 ? static_cast<int>(Ogre::MIP_DEFAULT) : mipmapCount;
    createTextureFrom(name, image, mipmaps, formatOf(image));
    const Ogre::MaterialPtr material = resetOrCreateMaterial(name);
    if (!dressImageMaterial(material, name, lighting, bothSides)) return false;
    if (gameMaterial) registerGameMaterial(name);
    return true;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error while creating material: ") + error.what());
    return false;
  }
}

// Puts an already existing texture on a material without decoding anything. Unlike
// generateMaterial it registers the result as a game material without being asked, and it has no
// catch of its own, so Ogre exceptions reach the caller.
bool MaterialManager::generateMaterialFromExistingTexture(const std::string& name, const std::string& textureName,
                                                          bool lighting, bool bothSides) {
  if (name.empty() || !MaterialResources::textureExists(textureName)) return false;
  if (!dressImageMaterial(resetOrCreateMaterial(name), textureName, lighting, bothSides)) return false;
  registerGameMaterial(name);
  return true;
}

// Swaps the picture while keeping the material and its other pass settings. It needs a first pass
// with at least one texture unit; without one it returns false before the bytes are decoded.
bool MaterialManager::updateMaterialTexture(const std::string& name, const std::string& imageType,
                                            std::vector<std::uint8_t>& bytes, int mipmapCount) {
  try {
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
    Ogre::Pass* first = getFirstPass(material);
    if (!first || first->getNumTextureUnitStates() == 0) return false;
    const Ogre::Image image = decode(bytes, imageType);
    if (MaterialResources::textureExists(name)) releaseTextureResource(name);
    const int mipmaps = mipmapCount < 0 ? static_cast<int>(Ogre::MIP_DEFAULT) : mipmapCount;
    const Ogre::TexturePtr texture = createTextureFrom(name, image, mipmaps, formatOf(image));
    applyTextureToAllPasses(material, texture);
    // Clones are given the same texture object as the source, so the picture is decoded and stored
    // once for all of them.
    for (const std::string& cloneName : getClonesOf(name)) applyTextureToAllPasses(getMaterialSafe(cloneName), texture);
    return true;
  } catch (const std::exception& error) {
    ZrvLog::warning("MaterialManager::updateMaterialTexture [" + name + "] failed: " + error.what());
    return false;
  }
}

bool MaterialManager::addTextureUnit(const std::string& materialName, const std::string& unitName,
                                     const std::string& imageType, std::vector<std::uint8_t>& bytes) {
  if (materialName.empty() || unitName.empty()) {
    ZrvLog::message("MaterialManager::addTextureUnit - Skipping texture unit with empty name");
    return false;
  }
  const Ogre::MaterialPtr material = getMaterialSafe(materialName);
  if (!material) return false;
  try {
    const Ogre::Image image = decode(bytes, imageType);
    // The material's name is part of the texture's name, so two materials can use the same unit
    // name: "wall" and "detail" give "wall_detail".
    const std::string textureName = materialName + "_" + unitName;
    if (MaterialResources::textureExists(textureName)) releaseTextureResource(textureName);
    // Uses RGB whatever the image holds, so an alpha channel is dropped here, unlike in
    // generateMaterial.
    createTextureFrom(textureName, image, 1, Ogre::PF_BYTE_RGB);
    // Released with the material when the game goes.
    madeTextures[materialName].insert(textureName);
    if (material->getNumTechniques() == 0 || material->getTechnique(0)->getNumPasses() == 0) {
      // Caught a few lines below, where it is logged and turned into a false result like the other
      // failures.
      throw std::out_of_range("material " + materialName + " has no pass 0");
    }
    // The unit is added after those already in the pass, so it is combined with their result. It
    // uses texture coordinate set 0.
    Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->createTextureUnitState(textureName, 0);
    unit->setName(unitName);
    MaterialResources::rebuild(material);
    return true;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in addTextureUnit: ") + error.what());
    return false;
  }
}

// Returns true only when the file was opened and read. Refused and missing names leave the vector
// as it was, because it is resized only after the stream has been opened.
bool MaterialManager::loadTextureData(const std::string& fileName, std::vector<std::uint8_t>& bytes) {
  if (fileName.empty()) return false;
  // Names from documents and packages stay inside the resource locations.
  if (FileManager::isRootedName(fileName) || FileManager::hasParentTraversal(fileName)) {
    ZrvLog::warning("MaterialManager::loadTextureData - Refused: " + fileName +
                    " (absolute or climbing out of the resource locations)");
    return false;
  }
  try {
    // The last argument asks Ogre for a null stream instead of an exception when the file is not
    // found, so a missing file is an ordinary false without a log entry.
    const Ogre::DataStreamPtr stream =
        Ogre::ResourceGroupManager::getSingleton().openResource(fileName, Ogre::RGN_DEFAULT, nullptr, false);
    if (!stream) return false;
    bytes.resize(stream->size());
    // An empty file is a success with an empty vector; the read is skipped because there is no
    // memory to read into.
    if (!bytes.empty()) stream->read(bytes.data(), bytes.size());
    return true;
  } catch (const Ogre::Exception& error) {
    ZrvLog::warning("MaterialManager::loadTextureData - Failed to load: " + fileName + " (" +
                    error.getDescription() + ")");
    return false;
  }
}

// Loads through the texture manager, so a picture that is already loaded is reused. Failures reach
// the caller as exceptions, after the cleanup below.
Ogre::TexturePtr MaterialManager::loadPictureTexture(const std::string& fileName) {
  auto& textures = Ogre::TextureManager::getSingleton();
  try {
    return textures.load(fileName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_UNKNOWN,
                         false);
  } catch (...) {
    // Ogre registers a texture before loading it, so a failed load can leave an unloaded entry
    // under this name. It is removed so that a later attempt starts afresh. A texture that did
    // load is left alone.
    if (const Ogre::TexturePtr left = textures.getByName(fileName, Ogre::RGN_DEFAULT); left && !left->isLoaded()) {
      textures.remove(left);
    }
    throw;
  }
}

}  // namespace Zorvane3D
