// The catalogue's local assets: the files of its type in the local asset
// store, their import and deletion, and their thumbnails.
#include "editor/assetlibrary/AssetCatalog.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/LocalStorage.h"

#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr unsigned kLocalThumbnailSide = 128;

// From the last dot to the end, ASCII lower case; empty without a dot.
std::string lowerExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string extension = name.substr(dot);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

void AssetCatalog::refreshLocalList() {
  std::vector<std::string> names = LocalStorage::listLocalAssets(config.assetKey);
  if (config.extensions.empty()) {
    localList = std::move(names);
  } else {
    localList.clear();
    for (std::string& name : names) {
      const std::string extension = lowerExtension(name);
      if (extension.empty()) continue;
      if (std::find(config.extensions.begin(), config.extensions.end(), extension) != config.extensions.end()) {
        localList.push_back(std::move(name));
      }
    }
  }
  localListLoaded = true;
  localThumbnails.clear();
  requestedLocalThumbnails.clear();
}

LocalImportOutcome AssetCatalog::importLocalAsset(const FileData& file) {
  LocalImportOutcome outcome;
  if (!LocalStorage::isFeatureAvailable()) return outcome;
  const bool fromBytes = file.path.empty() && !file.data.empty();
  const std::vector<std::uint8_t>* bytes = fromBytes ? &file.data : nullptr;
  // A dropped file comes here without the dialog's check.
  if (config.videoFiles) outcome.refusal = ChosenFileCheck::videoRefusal(file.path, file.data);
  if (!outcome.refusal.empty()) return outcome;
  if (config.modelFiles) {
    outcome = LocalModelImport::import(file.path, file.name, bytes, file.link);
  } else {
    outcome.stored = LocalStorage::importAsset(config.assetKey, file.path, file.name, bytes, file.link);
  }
  const std::string& stored = outcome.stored;
  if (stored.empty()) return outcome;
  if (!file.thumbnailPath.empty()) {
    LocalStorage::importThumbnailFromPath(config.assetKey, stored, file.thumbnailPath);
  } else if (config.makeLocalThumbnail) {
    config.makeLocalThumbnail(stored);
  }
  refreshLocalList();
  return outcome;
}

bool AssetCatalog::deleteLocalAsset(const std::string& fileName) {
  if (!LocalStorage::deleteLocalAsset(config.assetKey, fileName)) return false;
  // Its cached copies would go on showing it here, and nowhere else.
  const std::shared_ptr<AssetLoader> loader = engine ? engine->getAssetLoader() : nullptr;
  if (loader) loader->forgetLocalAsset(config.assetKey, fileName);
  auto* manager = Ogre::TextureManager::getSingletonPtr();
  const std::string name = localThumbnailTextureName(fileName);
  if (manager && manager->resourceExists(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME)) {
    manager->remove(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  }
  refreshLocalList();
  return true;
}

void AssetCatalog::requestLocalThumbnail(const std::string& fileName) {
  if (!requestedLocalThumbnails.insert(fileName).second) return;
  const std::string textureName = localThumbnailTextureName(fileName);
  Bytes bytes;
  if (LocalStorage::readLocalAssetThumbnail(config.assetKey, fileName, bytes) && !bytes.empty()) {
    Ogre::TexturePtr texture = decodeBytesToTexture(bytes, detectImageFormat(bytes, fileName), textureName);
    if (texture) {
      // A large thumbnail file (one the user chose) is written small once.
      if (config.makeLocalThumbnail && (texture->getWidth() > kLocalThumbnailSide || texture->getHeight() > kLocalThumbnailSide)) {
        Bytes png;
        bool resized = false;
        if (buildThumbnailBytes(bytes, png, resized) && resized &&
            LocalStorage::writeLocalAssetThumbnail(config.assetKey, fileName, png)) {
          if (Ogre::TexturePtr small = decodeBytesToTexture(png, "png", textureName)) texture = std::move(small);
        }
      }
      localThumbnails[fileName] = std::move(texture);
      return;
    }
  }
  if (!config.makeLocalThumbnail) return;
  // Only a picture is its own thumbnail. Imports may link the user's
  // originals, gigabytes each: nothing else is read to find out, and a
  // picture is read within the display limit.
  Bytes asset;
  Ogre::TexturePtr texture;
  if (isLocalPicture(config.assetKey, fileName)) {
    if (!LocalStorage::readLocalAsset(config.assetKey, fileName, asset, LocalStorage::kMaxDisplayBytes) ||
        asset.empty()) {
      return;
    }
    texture = decodeBytesToTexture(asset, detectImageFormat(asset, fileName), textureName);
  }
  if (!texture) {
    log("failed to load local thumbnail for " + ZrvLog::printable(fileName));
    return;
  }
  localThumbnails[fileName] = std::move(texture);
  config.makeLocalThumbnail(fileName);
}

Ogre::TexturePtr AssetCatalog::getLocalThumbnail(const std::string& fileName) const {
  const auto found = localThumbnails.find(fileName);
  return found == localThumbnails.end() ? nullptr : found->second;
}

}  // namespace Zorvane3D
