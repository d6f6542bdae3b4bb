// The catalogue's service URLs and thumbnails, and the image helpers that
// local thumbnails share.
#include "editor/assetlibrary/AssetCatalog.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/PictureSignature.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

// Builds the service addresses of assets and thumbnails, fetches them over the engine's HTTP
// client, and turns picture bytes into Ogre textures or small PNG files. A fetched thumbnail
// passes from requestThumbnail through detectImageFormat and decodeBytesToTexture into the
// thumbnails map, where getThumbnail finds it. The set requestedThumbnails keeps a name from being
// fetched twice until invalidateThumbnail clears it. The picture helpers further down work from
// their arguments and touch no catalogue state, so local thumbnails can use them too.
constexpr int kThumbnailSide = 128;

std::string stemOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

std::string AssetCatalog::assetUrl(const std::string& fileName, bool userAsset) const {
  std::string url = ApiConfig::getAssetsBaseUrl() + config.assetKey + "/";
  if (userAsset && !username.empty()) url += UrlUtils::pathEncode(username) + "/";
  return url + UrlUtils::pathEncode(fileName);
}

// Thumbnails are named by the stem, so the texture "a.png" is found at "thumbs/a.jpg" below the
// type's folder, or below the user's folder for a user asset when a username is set.
std::string AssetCatalog::thumbnailUrl(const std::string& fileName, bool userAsset) const {
  std::string url = ApiConfig::getAssetsBaseUrl() + config.assetKey + "/";
  if (userAsset && !username.empty()) url += UrlUtils::pathEncode(username) + "/";
  return url + "thumbs/" + UrlUtils::pathEncode(stemOf(fileName)) + ".jpg";
}

// A failed reply leaves the name in requestedThumbnails, so later calls do nothing until
// invalidateThumbnail removes it. The name goes in after the client check, so a call made without
// a client can be repeated.
void AssetCatalog::requestThumbnail(const std::string& fileName, bool userAsset) {
  if (requestedThumbnails.count(fileName)) return;
  const auto client = engine ? engine->getHttpClient() : nullptr;
  if (!client) return;
  requestedThumbnails.insert(fileName);
  // The reply may come after the catalogue is gone; a weak pointer lets the callback notice and
  // drop it. The catalogue must be owned by a shared_ptr, otherwise this pointer is empty and no
  // reply is stored.
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  client->httpGet(
      thumbnailUrl(fileName, userAsset).c_str(),
      [weak, fileName](std::shared_ptr<HttpRequestData> reply) {
        const auto self = weak.lock();
        if (!self || !reply || !reply->success || reply->responseBody.size() < 4) return;
        // The empty name leaves the signature to decide: a text page sent with a success status
        // must not pass as a picture because the file name ends in .png.
        const std::string format = detectImageFormat(reply->responseBody, "");
        if (format.empty()) return;
        Ogre::TexturePtr texture =
            decodeBytesToTexture(reply->responseBody, format, self->thumbnailTextureName(fileName));
        if (texture) {
          self->thumbnails[fileName] = std::move(texture);
        } else {
          self->log("Failed to load thumbnail for " + ZrvLog::printable(fileName));
        }
      },
      true, 3, false, false, {});
}

Ogre::TexturePtr AssetCatalog::getThumbnail(const std::string& fileName) const {
  const auto found = thumbnails.find(fileName);
  return found == thumbnails.end() ? nullptr : found->second;
}

// The request mark must go along with the texture; if it stayed, requestThumbnail would return
// early and the picture would not be fetched again.
void AssetCatalog::invalidateThumbnail(const std::string& fileName) {
  const auto client = engine ? engine->getHttpClient() : nullptr;
  if (client && !username.empty()) client->removeFromCache(thumbnailUrl(fileName, true));
  MaterialManager::releaseTextureResource(thumbnailTextureName(fileName));
  thumbnails.erase(fileName);
  requestedThumbnails.erase(fileName);
}

// Calls done with empty bytes when there is no client or the request fails, so the receiver can't
// tell a failure from an empty file. Without a client, done runs before this method returns. If
// the catalogue is gone when the reply comes, done isn't called at all.
void AssetCatalog::fetchAssetBytes(const std::string& fileName, bool userAsset, std::function<void(Bytes)> done) {
  const auto client = engine ? engine->getHttpClient() : nullptr;
  if (!client) {
    done({});
    return;
  }
  const std::weak_ptr<AssetCatalog> weak = weak_from_this();
  client->httpGet(
      assetUrl(fileName, userAsset).c_str(),
      [weak, done = std::move(done)](std::shared_ptr<HttpRequestData> reply) {
        if (weak.expired()) return;
        done(reply && reply->success ? std::move(reply->responseBody) : Bytes());
      },
      true, 3, false, false, {});
}

// The signature wins over the name: PNG bytes named "x.jpg" give "png". The extension serves when
// no signature matches.
std::string AssetCatalog::detectImageFormat(const Bytes& bytes, const std::string& fileName) {
  const std::string format = PictureSignature::formatOf(bytes);
  return format.empty() ? FileManager::getFileExtension(fileName) : format;
}

// Returns null on failure. The checks before the try leave an existing texture of that name alone;
// a failure inside it removes that texture.
Ogre::TexturePtr AssetCatalog::decodeBytesToTexture(const Bytes& bytes, const std::string& format,
                                                    const std::string& textureName) {
  if (bytes.empty() || format.empty()) return nullptr;
  auto* manager = Ogre::TextureManager::getSingletonPtr();
  if (!manager) return nullptr;
  // The declared size first: a small file can declare a huge picture.
  int width = 0;
  int height = 0;
  if (!ImageResampler::readUsableDimensions(bytes, width, height)) return nullptr;
  try {
    // Wraps the bytes without copying them; the stream never writes.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<std::uint8_t*>(bytes.data()), bytes.size(),
                                                          false, true));
    Ogre::Image image;
    image.load(stream, format);
    // Ogre refuses to create a resource under a name already in use, so the earlier texture goes
    // first.
    MaterialManager::releaseTextureResource(textureName);
    FileManager::ScopedQuietOgreLog quiet(true);
    return manager->loadImage(textureName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, image,
                              Ogre::TEX_TYPE_2D, 0, 1.0f, false, image.getFormat(), false);
  } catch (...) {
    MaterialManager::releaseTextureResource(textureName);
    return nullptr;
  }
}

// Pictures that already fit keep their size but are still written as PNG. out is replaced on
// success alone, and resized is false after a failure.
bool AssetCatalog::buildThumbnailBytes(const Bytes& bytes, Bytes& out, bool& resized) {
  resized = false;
  int width = 0;
  int height = 0;
  if (bytes.empty() || !ImageResampler::readUsableDimensions(bytes, width, height)) return false;
  int targetWidth = width;
  int targetHeight = height;
  if (width > kThumbnailSide || height > kThumbnailSide) {
    resized = true;
    const double scale = static_cast<double>(kThumbnailSide) / std::max(width, height);
    // The cast rounds down: 300x200 gives 128x85, from 200 * 128 / 300 = 85.3. A 1000x1 strip
    // would get height 0 (from 0.128), which max raises to 1.
    targetWidth = std::max(1, static_cast<int>(width * scale));
    targetHeight = std::max(1, static_cast<int>(height * scale));
  }
  Bytes png;
  if (!ImageResampler::resampleToPng(bytes, targetWidth, targetHeight, png) || png.empty()) {
    resized = false;
    return false;
  }
  out = std::move(png);
  return true;
}

bool AssetCatalog::isLocalPicture(const std::string& assetKey, const std::string& fileName) {
  if (ZrvAssetFormats::isExtensionAllowed("textures", fileName)) return true;
  // Without a picture's name, only a signature that detectImageFormat names
  // counts, so what passes here is decoded by its signature.
  Bytes head;
  if (!LocalStorage::readLocalAssetHead(assetKey, fileName, PictureSignature::kHeadBytes, head)) return false;
  return !detectImageFormat(head, "").empty();
}

void AssetCatalog::writeDownscaledImageThumbnail(const std::string& assetKey, const std::string& fileName) {
  Bytes bytes;
  if (!LocalStorage::readLocalAsset(assetKey, fileName, bytes, LocalStorage::kMaxDisplayBytes) || bytes.empty()) {
    return;
  }
  Bytes png;
  bool resized = false;
  if (!buildThumbnailBytes(bytes, png, resized)) {
    ZrvLog::message("AssetCatalog: could not build thumbnail for " + ZrvLog::printable(fileName) +
                    " (unsupported image) \xE2\x80\x94 skipping.");
    return;
  }
  if (!FileManager::writeBinaryFile(LocalStorage::getAssetThumbnailFilePath(assetKey, fileName), png)) {
    ZrvLog::message("AssetCatalog: failed to write thumbnail for " + ZrvLog::printable(fileName));
  }
}

}  // namespace Zorvane3D
