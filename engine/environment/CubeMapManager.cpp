/*
 * Builds cube map textures from six pictures, or from one used for all faces, and keeps a registry
 * of the names to release later. Each source is validated first, which also loads it as a texture
 * that the later steps look up by name. Equal square faces are then assembled by OGRE itself;
 * flipped, uneven or non-square ones are copied face by face into a manual cube. Creation reports
 * failure as an empty pointer. A component's cube has to be released before another of the same
 * kind is made for it, because both would get the same texture name.
 */
#include "engine/environment/CubeMapManager.h"

#include "engine/lighting/MaterialManager.h"
#include "utils/storage/ImageResampler.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <exception>
#include <sstream>
#include <vector>

namespace Zorvane3D {

namespace {

// Enough of a file for any picture header the decoder knows.
constexpr std::size_t kHeaderBytes = 64 * 1024;
// Same order as the Faces array and the cube's face index, so one index serves all three.
constexpr const char* kFaceNames[6] = {"right", "left", "top", "bottom", "front", "back"};

void logLine(const std::string& line) { Ogre::LogManager::getSingleton().logMessage(line); }

void copyImageTo(const Ogre::Image& image, Ogre::HardwarePixelBuffer& target) {
  target.blitFromMemory(image.getPixelBox());
}

// Empty when OGRE refuses: the callers log what they were making.
Ogre::TexturePtr createManual(const std::string& name, Ogre::TextureType type, std::uint32_t size,
                              Ogre::PixelFormat format) {
  try {
    return Ogre::TextureManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT, type, size, size, 1,
                                                             Ogre::MIP_DEFAULT, format, Ogre::TU_DEFAULT);
  } catch (const std::exception&) {
    return {};
  }
}

void removeTexture(const std::string& name) { MaterialManager::releaseTextureResource(name); }

}  // namespace

CubeMapManager::~CubeMapManager() {
  try {
    clear();
  } catch (...) {
    // Teardown after OGRE has gone: nothing left to give back.
  }
}

// The manager's address is part of the name, so two managers alive at once can use the same
// component name. For one manager the name depends only on component and kind, so a second call
// returns the same one.
std::string CubeMapManager::generateUniqueCubeTextureName(const std::string& componentName,
                                                          const std::string& kind) const {
  std::ostringstream name;
  name << "CubeTex_" << componentName << "_" << kind << "_" << static_cast<const void*>(this);
  return name.str();
}

std::uint32_t CubeMapManager::validateAndGetTextureDimension(const std::string& name) {
  std::string reason;
  return validateAndGetTextureDimension(name, reason);
}

// Returns the longer side, so a 512 x 256 picture gives 512, or 0 with the reason filled in. On
// success the picture stays loaded as a texture, and facesNeedNormalization and
// createFromSingleTexture count on finding it by name.
std::uint32_t CubeMapManager::validateAndGetTextureDimension(const std::string& name, std::string& reason) {
  reason.clear();
  if (name.empty()) {
    reason = "no name";
    return 0;
  }
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // Names are used as written: the resource groups are case-sensitive.
  if (!groups.resourceExists(Ogre::RGN_DEFAULT, name)) {
    reason = "not found";
    return 0;
  }
  // The header first, so nothing oversized or foreign reaches the decoder.
  int width = 0;
  int height = 0;
  try {
    Ogre::DataStreamPtr stream = groups.openResource(name, Ogre::RGN_DEFAULT);
    // A stream may report size 0 when its length is unknown, in which case the full header size is
    // tried. A 10,000-byte file gets a buffer of 10,000 and a 5 MB file one of 65,536.
    std::vector<std::uint8_t> head(std::min(stream->size() ? stream->size() : kHeaderBytes, kHeaderBytes));
    // Cut to the bytes really read, so the header parser does not see the zero filling.
    head.resize(stream->read(head.data(), head.size()));
    if (!ImageResampler::readDimensions(head, width, height) || width <= 0 || height <= 0) {
      reason = "not a picture";
      return 0;
    }
  } catch (const std::exception&) {
    reason = "not found";
    return 0;
  }
  // Either side alone can exceed the limit. The check comes before the load, so an oversized
  // picture is refused from its header without being decoded.
  if (width > kMaxFaceSize || height > kMaxFaceSize) {
    reason = "too large: " + std::to_string(width) + " x " + std::to_string(height) + ", limit " +
             std::to_string(kMaxFaceSize);
    return 0;
  }
  try {
    const Ogre::TexturePtr texture = MaterialManager::loadPictureTexture(name);
    if (!texture) {
      reason = "not found";
      return 0;
    }
    return std::max(texture->getWidth(), texture->getHeight());
  } catch (...) {
    reason = "not a picture";
    return 0;
  }
}

// True unless all six textures are loaded, square and of one size. As width equals height for
// each, comparing widths with the previous face is enough: 512, 512, 256 stops at the third.
bool CubeMapManager::facesNeedNormalization(const Faces& faces) {
  auto& textures = Ogre::TextureManager::getSingleton();
  std::uint32_t previous = 0;
  for (int i = 0; i < 6; ++i) {
    const Ogre::TexturePtr texture = textures.getByName(faces[i], Ogre::RGN_DEFAULT);
    if (!texture || !texture->isLoaded() || texture->getWidth() != texture->getHeight()) return true;
    if (i > 0 && texture->getWidth() != previous) return true;
    previous = texture->getWidth();
  }
  return false;
}

Ogre::TexturePtr CubeMapManager::buildCubeFromFaces(const Faces& faces, const std::string& textureName,
                                                    bool flipForLH) {
  Ogre::Image image;
  image.load(faces[0], Ogre::RGN_DEFAULT);
  // The first face sets size and pixel format for the whole cube, so the order of the faces
  // matters when they differ.
  const std::uint32_t size = std::max(image.getWidth(), image.getHeight());
  Ogre::TexturePtr texture = createManual(textureName, Ogre::TEX_TYPE_CUBE_MAP, size, image.getFormat());
  if (!texture) {
    logLine("CubeMapManager::buildCubeFromFaces() - ERROR: Failed to create manual cube texture");
    return {};
  }
  try {
    for (int i = 0; i < 6; ++i) {
      // The first face is already in the image from the size check above.
      if (i > 0) image.load(faces[i], Ogre::RGN_DEFAULT);
      // Stretches without keeping proportions: in a cube of 512, a 512 x 256 face becomes 512 x
      // 512.
      if (image.getWidth() != size || image.getHeight() != size) {
        image.resize(static_cast<Ogre::ushort>(size), static_cast<Ogre::ushort>(size), Ogre::Image::FILTER_BILINEAR);
      }
      if (flipForLH) {
        // Faces 2 and 3 are top and bottom and are mirrored about the other axis than the four
        // sides.
        if (i == 2 || i == 3) {
          image.flipAroundX();
        } else {
          image.flipAroundY();
        }
      }
      copyImageTo(image, *texture->getBuffer(i, 0));
    }
  } catch (...) {
    // The half-filled cube must not stay behind under the name.
    removeTexture(textureName);
    // Passed on so that createOgreCubeTexture can log it and return an empty pointer.
    throw;
  }
  // Registered under the texture's own name, so clear releases the cube even if no component entry
  // is ever written for it.
  registry[textureName] = CubeTextureRef{textureName, {}};
  return texture;
}

Ogre::TexturePtr CubeMapManager::assembleByOgre(const Faces& faces, const std::string& textureName) {
  // Made under the name this manager chose, so its release frees exactly
  // this texture and no other owner's.
  auto& textures = Ogre::TextureManager::getSingleton();
  // Outside the try on purpose of ownership: if the name is already taken, create throws, and the
  // texture holding that name is not this call's to remove.
  Ogre::TexturePtr texture = textures.create(textureName, Ogre::RGN_DEFAULT);
  try {
    texture->setTextureType(Ogre::TEX_TYPE_CUBE_MAP);
    // Six layer names in face order make OGRE load each file into its face, without a resize,
    // which is why the faces must already match.
    texture->setLayerNames(std::vector<std::string>(faces, faces + 6));
    texture->load();
  } catch (...) {
    removeTexture(textureName);
    throw;
  }
  registry[textureName] = CubeTextureRef{textureName, {}};
  return texture;
}

Ogre::TexturePtr CubeMapManager::createOgreCubeTexture(const std::string& right, const std::string& left,
                                                       const std::string& top, const std::string& bottom,
                                                       const std::string& front, const std::string& back,
                                                       const std::string& textureName, bool flip) {
  const Faces faces = {right, left, top, bottom, front, back};
  // A flip changes pixels, so it needs the manual path even when the faces match. The short
  // circuit skips the texture lookups in that case.
  const bool manual = flip || facesNeedNormalization(faces);
  // The prefix tells the paths apart in the log: a flip wins over normalizing, and the plain form
  // means OGRE assembled the cube.
  const std::string prefix = std::string("CubeMapManager::createOgreCubeTexture() - ERROR") +
                             (flip ? " (flipForLH): " : manual ? " (normalize): " : ": ");
  try {
    return manual ? buildCubeFromFaces(faces, textureName, flip) : assembleByOgre(faces, textureName);
  } catch (const std::exception& e) {
    logLine(prefix + (manual ? "" : "Exception: ") + e.what());
  } catch (...) {
    logLine(prefix + "Unknown exception");
  }
  // No exception leaves this method; both paths end in an empty pointer once the error is logged.
  return {};
}

Ogre::TexturePtr CubeMapManager::createFromFaces(const Faces& faces, const std::string& componentName,
                                                 const std::string& kind, bool flip, bool logFailure) {
  std::uint32_t dims[6] = {};
  std::string reasons[6];
  bool valid = true;
  // All six faces are checked even after one fails, so a single log line can name every bad face
  // with its reason.
  for (int i = 0; i < 6; ++i) {
    dims[i] = validateAndGetTextureDimension(faces[i], reasons[i]);
    valid = valid && dims[i] != 0;
  }
  if (!valid) {
    // Only the validation message is silenced. A failure while the cube is being built is still
    // logged by createOgreCubeTexture.
    if (!logFailure) return {};
    std::string line = "[CubeMapManager] createFrom" + std::string(kind == "skybox" ? "SkyBox" : "SeparateTextures") +
                       " FAILED validation:";
    for (int i = 0; i < 6; ++i) {
      line += std::string(" ") + kFaceNames[i] + "='" + faces[i] + "'(" + std::to_string(dims[i]) + ")";
    }
    for (int i = 0; i < 6; ++i) {
      if (dims[i] == 0) line += std::string("; ") + kFaceNames[i] + ": " + reasons[i];
    }
    logLine(line);
    return {};
  }
  const std::string name = generateUniqueCubeTextureName(componentName, kind);
  Ogre::TexturePtr texture =
      createOgreCubeTexture(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], name, flip);
  // A second entry, under the component's name, is what releaseComponentResources looks up. It is
  // written only on success, so a failed build leaves the component's earlier entry alone.
  if (texture) registry[componentName] = CubeTextureRef{name, {}};
  return texture;
}

Ogre::TexturePtr CubeMapManager::createFromSeparateTextures(const std::string& right, const std::string& left,
                                                            const std::string& top, const std::string& bottom,
                                                            const std::string& front, const std::string& back,
                                                            const std::string& componentName, bool flip) {
  const Faces faces = {right, left, top, bottom, front, back};
  return createFromFaces(faces, componentName, "separate", flip, true);
}

Ogre::TexturePtr CubeMapManager::createFromSkyBox(const std::string& right, const std::string& left,
                                                  const std::string& top, const std::string& bottom,
                                                  const std::string& front, const std::string& back,
                                                  const std::string& componentName) {
  const Faces faces = {right, left, top, bottom, front, back};
  // Neither flips nor logs failed validation; the empty pointer is the caller's only sign of it.
  return createFromFaces(faces, componentName, "skybox", false, false);
}

Ogre::TexturePtr CubeMapManager::createFromSingleTexture(const std::string& textureName,
                                                         const std::string& componentName) {
  const std::string prefix = "CubeMapManager::createFromSingleTexture() - ERROR: ";
  if (textureName.empty()) {
    logLine(prefix + "Empty texture name");
    return {};
  }
  std::string reason;
  const std::uint32_t size = validateAndGetTextureDimension(textureName, reason);
  if (size == 0) {
    logLine(prefix + (reason == "not found" ? "Texture not found: " : "Could not load texture: ") + textureName +
            " (" + reason + ")");
    return {};
  }
  // Validation has just loaded the picture under this name, so it is fetched here to compare its
  // real sides.
  const Ogre::TexturePtr picture = Ogre::TextureManager::getSingleton().getByName(textureName, Ogre::RGN_DEFAULT);
  if (picture->getWidth() == picture->getHeight()) {
    const std::string name = generateUniqueCubeTextureName(componentName, "single");
    // One square picture for all six faces passes the check for equal sizes, so OGRE assembles the
    // cube without manual copying.
    Ogre::TexturePtr texture = createOgreCubeTexture(textureName, textureName, textureName, textureName, textureName,
                                                     textureName, name, false);
    if (texture) registry[componentName] = CubeTextureRef{name, {}};
    return texture;
  }
  // A picture that is not square is stretched to its longer side: 1024 x 512 becomes 1024 x 1024.
  // The image is loaded again because the texture itself is left as it is.
  Ogre::Image image;
  try {
    image.load(textureName, Ogre::RGN_DEFAULT);
    image.resize(static_cast<Ogre::ushort>(size), static_cast<Ogre::ushort>(size), Ogre::Image::FILTER_BILINEAR);
  } catch (const std::exception& e) {
    logLine(prefix + "Failed to load image for resizing: " + e.what());
    return {};
  }
  // The kinds "resized" and "single" keep the flat texture and the cube apart, as both belong to
  // the same component.
  const std::string resizedName = generateUniqueCubeTextureName(componentName, "resized");
  const Ogre::TexturePtr resized = createManual(resizedName, Ogre::TEX_TYPE_2D, size, image.getFormat());
  if (!resized) {
    logLine(prefix + "Failed to create manual texture");
    return {};
  }
  try {
    copyImageTo(image, *resized->getBuffer(0, 0));
  } catch (const std::exception& e) {
    logLine(prefix + "Failed to copy image data: " + e.what());
    removeTexture(resizedName);
    return {};
  }
  const std::string cubeName = generateUniqueCubeTextureName(componentName, "single");
  const Ogre::TexturePtr cube = createManual(cubeName, Ogre::TEX_TYPE_CUBE_MAP, size, image.getFormat());
  if (!cube) {
    logLine(prefix + "Failed to create cube texture");
    removeTexture(resizedName);
    return {};
  }
  try {
    for (int face = 0; face < 6; ++face) copyImageTo(image, *cube->getBuffer(face, 0));
  } catch (const std::exception& e) {
    logLine(prefix + "Failed to copy data to cubemap faces: " + e.what());
    // Neither texture is in the registry yet, so a failure here has to remove both by hand or
    // nothing would release them later.
    removeTexture(resizedName);
    removeTexture(cubeName);
    return {};
  }
  // This is the one path that records two textures, so releasing the component frees the flat
  // picture together with the cube. It writes no entry under the cube's own name.
  registry[componentName] = CubeTextureRef{cubeName, resizedName};
  return cube;
}

// The second name is empty unless a picture was stretched. The source pictures are not in the
// entry and are not released here.
void CubeMapManager::releaseEntry(const CubeTextureRef& entry) {
  if (!entry.cubeTextureName.empty()) removeTexture(entry.cubeTextureName);
  if (!entry.resizedTextureName.empty()) removeTexture(entry.resizedTextureName);
}

void CubeMapManager::releaseComponentResources(const std::string& componentName) {
  const auto found = registry.find(componentName);
  if (found == registry.end()) return;
  // Copied, because erasing the entry would leave a reference to it dangling while its names are
  // still needed. An unknown component has already returned, so releasing twice does nothing.
  const CubeTextureRef entry = found->second;
  registry.erase(found);
  releaseEntry(entry);
  // The entry the assembly wrote under the texture's own name goes with it.
  if (entry.cubeTextureName != componentName) registry.erase(entry.cubeTextureName);
}

void CubeMapManager::clear() {
  // A cube assembled from faces usually has two entries, its own and the component's, so its name
  // is released twice here. Releasing therefore has to accept a name that is already gone.
  for (const auto& [key, entry] : registry) releaseEntry(entry);
  registry.clear();
}

}  // namespace Zorvane3D
