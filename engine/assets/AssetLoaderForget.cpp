// A local asset the user deleted: its cached copies and the OGRE resources
// this session made from them go, so that the editor shows what the game
// shows where it never ran.
#include "engine/assets/AssetLoader.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/models/ModelNamedFiles.h"
#include "engine/models/ModelSideFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetFolderFile.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ModelSideFileNames.h"
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"
#include "utils/storage/Zorvane3DUtils.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSkeletonManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kForgetOwner = "AssetLoader";
constexpr const char* kLocalCachePrefix = "local_";

using CachedNames = std::set<std::string>;

bool readCachedFile(const std::string& folder, const std::string& name, std::vector<std::uint8_t>& bytes) {
  return AssetFolderFile::read(folder, name, bytes, AssetFolderFile::Links::Refuse, LocalStorage::kMaxImportBytes) ==
         AssetFolderFile::Outcome::Read;
}

// A name a model gives, as the flat cache of older versions kept it: its
// file name alone.
std::optional<std::string> flatName(const std::string& named) {
  const auto path = SideFilePath::of(named);
  if (!path) return std::nullopt;
  return SideFilePath::fileName(*path);
}

// The file names, in lower case, that a cached model's text names and its
// cached libraries' texts name in turn.
void addTextNames(const std::string& folder, const std::string& model, const std::vector<std::uint8_t>& bytes,
                  CachedNames& names) {
  for (const std::string& named : ModelSideFileNames::namedBy(bytes, FileManager::getFileExtension(model))) {
    const auto bare = flatName(named);
    if (!bare) continue;
    names.insert(Zorvane3DUtils::toLower(*bare));
    std::vector<std::uint8_t> library;
    const std::string extension = FileManager::getFileExtension(*bare);
    if (!ModelSideFileNames::namesFilesItself(extension) || !readCachedFile(folder, *bare, library)) continue;
    for (const std::string& inLibrary : ModelSideFileNames::namedBy(library, extension)) {
      if (const auto file = flatName(inLibrary)) names.insert(Zorvane3DUtils::toLower(*file));
    }
  }
}

// What the cached local models but `except` name: their texts are read,
// not run through the importer, so a picture only a material of theirs
// names may go and be copied again at their next load.
CachedNames namedByOtherCachedModels(const std::string& folder, const std::string& except) {
  CachedNames names;
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  for (; !ec && listing != fs::directory_iterator(); listing.increment(ec)) {
    const std::string file = listing->path().filename().string();
    std::error_code entryError;
    if (file == except || file.rfind(kLocalCachePrefix, 0) != 0 || !listing->is_regular_file(entryError) ||
        !ZrvAssetFormats::isExtensionAllowed("models", file)) {
      continue;
    }
    std::vector<std::uint8_t> bytes;
    if (readCachedFile(folder, file, bytes)) addTextNames(folder, file, bytes, names);
  }
  return names;
}

// Removes a file the engine wrote into the cache, never through a link.
void removeCachedFile(const std::string& folder, const std::string& name) {
  std::error_code ec;
  const fs::path path = fs::path(folder) / name;
  if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

// The model's own folder in the cache, and the flat copies an older
// version cached of the files the model names that no other cached model
// names: under the file name as written, in lower case (the form a
// download keeps), and as the store's own asset of that name ("local_").
void removeCachedSideFiles(const std::string& folder, const std::string& cacheName, const std::string& name) {
  std::string error;
  if (!FileManager::removeTree((fs::path(folder) / SideFilePath::folderOf(cacheName)).string(), error)) {
    ZrvLog::message(std::string(kForgetOwner) + ": Cannot remove the cached files of " + ZrvLog::printable(name) + ": " +
                    error);
  }
  std::vector<std::uint8_t> bytes;
  if (!readCachedFile(folder, cacheName, bytes)) return;
  const ModelCompanions cached =
      ModelSideFiles::inFolders(kForgetOwner, cacheName,
                                {{folder, AssetFolderFile::Links::Refuse, SideFileFolder::Layout::ByFileName}})
          ->importerCompanions();
  const CachedNames needed = namedByOtherCachedModels(folder, cacheName);
  for (const NamedSideFile& file : listModelNamedFiles(name, bytes, cached).files) {
    const auto bare = sideFileRefusal(file.name) ? std::nullopt : flatName(file.name);
    if (!bare || needed.count(Zorvane3DUtils::toLower(*bare))) continue;
    removeCachedFile(folder, *bare);
    removeCachedFile(folder, Zorvane3DUtils::toLower(*bare));
    removeCachedFile(folder, FileManager::toLocalCacheFileName(*bare));
  }
}

// What OGRE holds of one local asset. Whatever it made of the cached copy
// bears that copy's name ("local_<name>", and "local_<name>#..." for a
// model's parts): a model's meshes, skeleton and materials, and the texture
// that objects reading the picture from the cache (a Material, an Image, a
// sky box) loaded by its file name and then share. A picture's texture
// material bears its reference's name in lower case; its texture goes with
// it as the textures of every material released do.
struct MadeResources {
  std::vector<Ogre::ResourcePtr> meshes;
  std::vector<Ogre::ResourcePtr> skeletons;
  std::vector<Ogre::ResourcePtr> materials;
  std::vector<Ogre::ResourcePtr> textures;
};

template <class Manager>
std::vector<Ogre::ResourcePtr> resourcesOf(Manager& manager, const std::string& cacheName) {
  std::vector<Ogre::ResourcePtr> found;
  auto resources = manager.getResourceIterator();
  while (resources.hasMoreElements()) {
    Ogre::ResourcePtr resource = resources.getNext();
    const std::string& resourceName = resource->getName();
    if (resourceName == cacheName || resourceName.rfind(cacheName + "#", 0) == 0 ||
        resourceName == cacheName + ".skeleton") {
      found.push_back(std::move(resource));
    }
  }
  return found;
}

// One rule for every asset type: what a type never makes is not there.
MadeResources madeOf(const std::string& name) {
  MadeResources made;
  const std::string cacheName = FileManager::toLocalCacheFileName(name);
  made.meshes = resourcesOf(Ogre::MeshManager::getSingleton(), cacheName);
  made.skeletons = resourcesOf(Ogre::SkeletonManager::getSingleton(), cacheName);
  made.materials = resourcesOf(Ogre::MaterialManager::getSingleton(), cacheName);
  const std::string material = Zorvane3DUtils::toLower("local:" + name);
  for (const std::string& each : {material, material + "_ShadowCaster"}) {
    if (Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(each, Ogre::RGN_DEFAULT)) {
      made.materials.push_back(std::move(found));
    }
  }
  // Headless hosts have no render system, so no textures.
  if (auto* textures = Ogre::TextureManager::getSingletonPtr()) made.textures = resourcesOf(*textures, cacheName);
  return made;
}

// Held by more than OGRE's managers and `made`: an entity draws it.
bool drawn(const MadeResources& made) {
  const auto held = [](const std::vector<Ogre::ResourcePtr>& resources) {
    return std::any_of(resources.begin(), resources.end(), [](const Ogre::ResourcePtr& resource) {
      return resource.use_count() > Ogre::ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1;
    });
  };
  return held(made.meshes) || held(made.skeletons) || held(made.materials) || held(made.textures);
}

void addTexturesOf(const Ogre::Material& material, CachedNames& textures) {
  for (const Ogre::Technique* technique : material.getTechniques()) {
    for (const Ogre::Pass* pass : technique->getPasses()) {
      for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
        for (unsigned frame = 0; frame < unit->getNumFrames(); ++frame) {
          const std::string& texture = unit->getFrameTextureName(frame);
          if (!texture.empty()) textures.insert(texture);
        }
      }
    }
  }
}

// The meshes, skeletons, materials and textures, then the textures of
// those materials that no other material uses.
void release(MadeResources made, Zorvane3DEngine* engine) {
  auto& meshes = Ogre::MeshManager::getSingleton();
  for (const Ogre::ResourcePtr& mesh : made.meshes) {
    if (engine) engine->evictMeshGeometry(static_cast<Ogre::Mesh*>(mesh.get()));
    meshes.remove(mesh);
  }
  for (const Ogre::ResourcePtr& skeleton : made.skeletons) Ogre::SkeletonManager::getSingleton().remove(skeleton);
  CachedNames textures;
  for (const Ogre::ResourcePtr& material : made.materials) {
    addTexturesOf(static_cast<const Ogre::Material&>(*material), textures);
    MaterialManager::releaseMaterialResource(material->getName());
  }
  for (const Ogre::ResourcePtr& texture : made.textures) Ogre::TextureManager::getSingleton().remove(texture);
  made = MadeResources();
  if (textures.empty()) return;
  auto remaining = Ogre::MaterialManager::getSingleton().getResourceIterator();
  while (remaining.hasMoreElements()) {
    CachedNames used;
    addTexturesOf(static_cast<const Ogre::Material&>(*remaining.getNext()), used);
    for (const std::string& texture : used) textures.erase(texture);
  }
  for (const std::string& texture : textures) MaterialManager::releaseTextureResource(texture);
}

}  // namespace

bool AssetLoader::forgetMadeResources(const std::string& name, bool evenIfDrawn) {
  // Without a render system's root nothing was made.
  if (!Ogre::Root::getSingletonPtr()) return true;
  MadeResources made = madeOf(name);
  // What an entity still draws stays until the scene is torn down: a
  // material gone from its manager would be shaded anew, and freed under
  // the shader generator, while it is drawn.
  if (!evenIfDrawn && drawn(made)) return false;
  release(std::move(made), engine);
  return true;
}

void AssetLoader::forgetDrawnResources() {
  for (const std::string& name : resourcesToForget) forgetMadeResources(name, true);
  resourcesToForget.clear();
}

void AssetLoader::forgetLocalAsset(const std::string& type, const std::string& name) {
  const std::string cacheName = FileManager::toLocalCacheFileName(name);
  if (cacheName.empty() || !LocalStorage::isStorableAssetName(name)) return;
  loadedAssets.erase(std::string(kLocalScheme) + type + "/" + name);
  const std::string folder = FileManager::getAssetsCachePath("Zorvane3D");
  if (!folder.empty()) {
    if (type == "models") removeCachedSideFiles(folder, cacheName, name);
    removeCachedFile(folder, cacheName);
  }
  if (!forgetMadeResources(name, false)) resourcesToForget.push_back(name);
}

}  // namespace Zorvane3D
