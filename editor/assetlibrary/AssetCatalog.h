#pragma once

#include "engine/assets/LocalModelImport.h"
#include "utils/desktop/FileData.h"

#include <OgrePrerequisites.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class Zorvane3DEngine;

// The editor's view of one asset type: the service's public list, the
// signed-in user's uploads and storage figures, the local files of the type
// and the thumbnails of all of them as textures. It has no user interface;
// owners draw from its public members and call its operations. Main thread
// only: replies arrive from the HTTP client's per-frame poll.
//
// Owners hold a catalogue by shared pointer: its reply handlers keep only a
// weak reference, so a reply that arrives after the catalogue is gone does
// nothing. A catalogue not held by a shared pointer receives no replies.
class AssetCatalog : public std::enable_shared_from_this<AssetCatalog> {
 public:
  struct Config {
    std::string assetKey;       // "textures": local folder, URL segment, delete's "assetType"
    std::string typeName;       // "Texture"
    std::string listAction;     // "getTextures"
    std::string uploadAction;   // "uploadTexture"
    std::string listKey;        // "textures"
    std::string userListKey;    // "my_textures"
    std::string uploadField;    // "imageData"
    std::string thumbPrefix;    // numbered by the constructor
    std::string logName;        // "TexturesCatalog"
    std::vector<std::string> extensions;  // lower case with the dot; empty accepts every file
    std::function<void(const std::string& fileName)> makeLocalThumbnail;
    bool localOnly = false;
    std::string resourceType;  // not empty: cloud resources of this type, listed by listProvider
    std::function<std::vector<std::string>()> listProvider;
    std::string xmlRootElement;
    // Imports are models: they bring the files they name, and a file that
    // is no model is refused (LocalModelImport).
    bool modelFiles = false;
    // Imports are videos: a file whose first bytes are no video container
    // is refused (ChosenFileCheck::videoRefusal).
    bool videoFiles = false;
  };
  using Done = std::function<void(bool success, const std::string& text)>;
  using Bytes = std::vector<std::uint8_t>;

  static Config texturesConfig();
  static Config modelsConfig();
  static Config soundsConfig();
  static Config videosConfig();
  static Config shadersConfig();

  explicit AssetCatalog(Config config);
  AssetCatalog(const AssetCatalog&) = delete;
  AssetCatalog& operator=(const AssetCatalog&) = delete;

  // Service lists, uploads and deletes.
  void fetchList();
  void fetchResourceList();
  void parseListResponse(const std::string& body);
  void parseResourceListResponse(const std::string& body);
  void parseStorageBlock(const nlohmann::json& root);
  // Takes the bytes over: while the upload runs they are held once, in the
  // request's body.
  void uploadToServer(const std::string& fileName, Bytes bytes, Bytes thumbBytes, const std::string& thumbFileName,
                      Done done);
  // Uploads a chosen file: its bytes, else the file at its path. The size
  // is checked against the storage left first, so a file that cannot go
  // up is never read. False, with the reason in lastMessage, when nothing
  // was sent.
  bool uploadFromFile(const FileData& file, Done done);
  void onUploadSuccess(const std::string& fileName, const Bytes& bytes);
  void deleteAsset(const std::string& fileName, Done done);
  void deleteResourceByName(const std::string& name, Done done);
  void onDeleteSuccess(const std::string& fileName);

  // Service URLs, thumbnails and bytes. Names are percent-encoded for the
  // URL path; the user segment appears only for a user asset with a known user.
  std::string assetUrl(const std::string& fileName, bool userAsset) const;
  std::string thumbnailUrl(const std::string& fileName, bool userAsset) const;
  void requestThumbnail(const std::string& fileName, bool userAsset);
  Ogre::TexturePtr getThumbnail(const std::string& fileName) const;
  void invalidateThumbnail(const std::string& fileName);
  void fetchAssetBytes(const std::string& fileName, bool userAsset, std::function<void(Bytes)> done);

  // Images. A picture whose declared size is over ImageResampler's limits
  // is undecodable: it is refused from its header.
  static std::string detectImageFormat(const Bytes& bytes, const std::string& fileName);
  static Ogre::TexturePtr decodeBytesToTexture(const Bytes& bytes, const std::string& format,
                                               const std::string& textureName);
  // A PNG of the picture scaled so that its longer side is at most 128
  // pixels (a smaller one keeps its size); false when it cannot be decoded.
  static bool buildThumbnailBytes(const Bytes& bytes, Bytes& out, bool& resized);
  static void writeDownscaledImageThumbnail(const std::string& assetKey, const std::string& fileName);
  // Whether a local asset is a picture, from its extension or its first
  // bytes: an asset is never read whole only to find out.
  static bool isLocalPicture(const std::string& assetKey, const std::string& fileName);

  // Local assets. A delete also forgets what the engine made of the asset
  // (AssetLoader::forgetLocalAsset).
  void refreshLocalList();
  LocalImportOutcome importLocalAsset(const FileData& file);
  bool deleteLocalAsset(const std::string& fileName);
  void requestLocalThumbnail(const std::string& fileName);
  Ogre::TexturePtr getLocalThumbnail(const std::string& fileName) const;

  // Catalogues constructed in this process.
  static std::int32_t instanceCount;

  Config config;
  Zorvane3DEngine* engine = nullptr;
  std::vector<std::string> publicList;
  std::vector<std::string> userList;
  std::unordered_map<std::string, std::string> resourceIds;
  std::string username;
  bool loading = false;
  bool listLoaded = false;
  bool requestInFlight = false;
  bool refetchPending = false;
  std::vector<std::string> localList;
  bool localListLoaded = false;
  std::unordered_map<std::string, Ogre::TexturePtr> thumbnails;
  std::unordered_set<std::string> requestedThumbnails;
  std::unordered_map<std::string, Ogre::TexturePtr> localThumbnails;
  std::unordered_set<std::string> requestedLocalThumbnails;
  bool hasStorageInfo = false;
  bool storageUnlimited = false;
  float storageUsedMb = 0.0f;
  float storageQuotaMb = 0.0f;
  bool uploading = false;
  std::string lastMessage;

 private:
  void log(const std::string& text) const;
  std::string thumbnailTextureName(const std::string& fileName) const { return config.thumbPrefix + fileName; }
  std::string localThumbnailTextureName(const std::string& fileName) const {
    return "local_" + config.thumbPrefix + fileName;
  }
};

}  // namespace Zorvane3D
