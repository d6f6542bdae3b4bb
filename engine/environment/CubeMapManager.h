#pragma once

#include <OgrePrerequisites.h>

#include <cstdint>
#include <map>
#include <string>

namespace Zorvane3D {

// Turns pictures into OGRE cube textures for one owner (sky box, water,
// material) and gives back what it made, by the owner's component name.
// Faces always travel in OGRE's order: right, left, top, bottom, front, back.
// Every create call returns an empty pointer on failure, with the reason in
// the log; nothing throws.
class CubeMapManager {
 public:
  // The largest side a face may have; larger pictures are refused unread.
  static constexpr int kMaxFaceSize = 4096;

  struct CubeTextureRef {
    std::string cubeTextureName;
    std::string resizedTextureName;
  };
  using Faces = std::string[6];

  CubeMapManager() = default;
  ~CubeMapManager();
  CubeMapManager(const CubeMapManager&) = delete;
  CubeMapManager& operator=(const CubeMapManager&) = delete;

  Ogre::TexturePtr createFromSeparateTextures(const std::string& right, const std::string& left,
                                              const std::string& top, const std::string& bottom,
                                              const std::string& front, const std::string& back,
                                              const std::string& componentName, bool flip);
  Ogre::TexturePtr createFromSkyBox(const std::string& right, const std::string& left, const std::string& top,
                                    const std::string& bottom, const std::string& front, const std::string& back,
                                    const std::string& componentName);
  Ogre::TexturePtr createFromSingleTexture(const std::string& textureName, const std::string& componentName);

  void releaseComponentResources(const std::string& componentName);
  void clear();

  // "CubeTex_" + component + "_" + kind + "_" + this manager's address.
  std::string generateUniqueCubeTextureName(const std::string& componentName, const std::string& kind) const;
  // The larger side of the picture, 0 when it is missing, not a picture or
  // over kMaxFaceSize; `reason` then says which.
  static std::uint32_t validateAndGetTextureDimension(const std::string& name, std::string& reason);
  static std::uint32_t validateAndGetTextureDimension(const std::string& name);
  static bool facesNeedNormalization(const Faces& faces);
  Ogre::TexturePtr buildCubeFromFaces(const Faces& faces, const std::string& textureName, bool flipForLH);
  Ogre::TexturePtr createOgreCubeTexture(const std::string& right, const std::string& left, const std::string& top,
                                         const std::string& bottom, const std::string& front, const std::string& back,
                                         const std::string& textureName, bool flip);

  const std::map<std::string, CubeTextureRef>& getRegistry() const { return registry; }

 private:
  Ogre::TexturePtr createFromFaces(const Faces& faces, const std::string& componentName, const std::string& kind,
                                   bool flip, bool logFailure);
  Ogre::TexturePtr assembleByOgre(const Faces& faces, const std::string& textureName);
  static void releaseEntry(const CubeTextureRef& entry);

  std::map<std::string, CubeTextureRef> registry;
};

}  // namespace Zorvane3D
