/*
 * Builds the configuration of each asset type and turns list replies into sorted name lists. A
 * factory fills a Config, the constructor makes its thumbnail prefix unique, and parseListResponse
 * then looks up the reply keys that the Config names. Both parsers parse the whole body before
 * they touch a stored list, so a body that is no JSON is logged and leaves the lists as they were.
 * Names and the user name come from outside and later become parts of URLs, which is why they are
 * filtered here.
 */
#include "editor/assetlibrary/AssetCatalog.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Zorvane3D {

std::int32_t AssetCatalog::instanceCount = 0;

namespace {

AssetCatalog::Config serviceConfig(const char* assetKey, const char* typeName, const char* listAction,
                                   const char* uploadAction, const char* userListKey, const char* uploadField,
                                   const char* thumbPrefix, const char* logName,
                                   const std::vector<std::string>& extensions) {
  AssetCatalog::Config config;
  config.assetKey = assetKey;
  config.typeName = typeName;
  config.listAction = listAction;
  config.uploadAction = uploadAction;
  // The public list's reply key equals the asset key, so it has no parameter of its own.
  config.listKey = assetKey;
  config.userListKey = userListKey;
  config.uploadField = uploadField;
  config.thumbPrefix = thumbPrefix;
  config.logName = logName;
  config.extensions = extensions;
  return config;
}

// A user name becomes a folder of asset URLs that carry the user's cookies:
// one that could climb out of the asset folder or cut the URL is ignored.
bool isUsableUsername(const std::string& name) {
  // Refuses two dots anywhere, so "a..b" is ignored as well as "..".
  if (name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Where char is signed, the bytes of a UTF-8 letter such as é are negative and would count as
    // control characters below 0x20; the cast keeps such names usable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == '%' || c == '?' || c == '#') return false;
  }
  return true;
}

}  // namespace

AssetCatalog::Config AssetCatalog::texturesConfig() {
  Config config = serviceConfig("textures", "Texture", "getTextures", "uploadTexture", "my_textures", "imageData",
                                "thumb_", "TexturesCatalog", ZrvAssetFormats::textureExtensions());
  config.makeLocalThumbnail = [](const std::string& fileName) { writeDownscaledImageThumbnail("textures", fileName); };
  return config;
}

AssetCatalog::Config AssetCatalog::modelsConfig() {
  Config config = serviceConfig("models", "Model", "getModels", "uploadModel", "my_models", "modelData",
                                "model_thumb_", "ModelsCatalog", ZrvAssetFormats::modelExtensions());
  config.modelFiles = true;
  return config;
}

AssetCatalog::Config AssetCatalog::soundsConfig() {
  return serviceConfig("sounds", "Sound", "getSounds", "uploadSound", "my_sounds", "soundData", "sound_thumb_",
                       "SoundsCatalog", ZrvAssetFormats::soundExtensions());
}

AssetCatalog::Config AssetCatalog::videosConfig() {
  // The list and upload actions stay empty: the type is marked local only.
  Config config;
  config.assetKey = "videos";
  config.typeName = "Video";
  config.uploadField = "videoData";
  config.thumbPrefix = "video_thumb_";
  config.logName = "VideosCatalog";
  config.extensions = ZrvAssetFormats::videoExtensions();
  config.localOnly = true;
  config.videoFiles = true;
  return config;
}

AssetCatalog::Config AssetCatalog::shadersConfig() {
  Config config;
  config.assetKey = "shaders";
  config.typeName = "Shader";
  config.logName = "ShadersCatalog";
  config.extensions = {".xml"};
  config.resourceType = "shader";
  config.xmlRootElement = "Shader";
  return config;
}

AssetCatalog::AssetCatalog(Config configIn) : config(std::move(configIn)), engine(Zorvane3DEngine::getEngine()) {
  ++instanceCount;
  // Texture names must be unique in OGRE's one texture manager. With the number, two texture
  // catalogues get "catalog1_thumb_" and "catalog2_thumb_", so neither replaces the other's
  // thumbnails of the same file.
  config.thumbPrefix = "catalog" + std::to_string(instanceCount) + "_" + config.thumbPrefix;
}

void AssetCatalog::log(const std::string& text) const { ZrvLog::message(config.logName + ": " + text); }

void AssetCatalog::parseListResponse(const std::string& body) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& error) {
    log(std::string("JSON parse error: ") + error.what());
    return;
  }
  // Reached only after a successful parse. Valid JSON that is no object, such as [], still empties
  // both lists.
  publicList.clear();
  userList.clear();
  std::size_t dropped = 0;
  // Names that the asset loader would refuse cannot be picked: they would
  // break the URL they become part of, or leave the asset folder.
  const auto readNames = [&](const std::string& key, std::vector<std::string>& into) {
    const auto found = root.find(key);
    if (found == root.end() || !found->is_array()) return;
    for (const nlohmann::json& element : *found) {
      // Elements that are no strings are skipped without being counted; the log line below counts
      // refused names alone.
      if (!element.is_string()) continue;
      std::string name = element.get<std::string>();
      if (AssetNames::isUsableAssetName(name)) {
        into.push_back(std::move(name));
      } else {
        ++dropped;
      }
    }
  };
  if (root.is_object()) {
    readNames(config.listKey, publicList);
    readNames(config.userListKey, userList);
    const auto name = root.find("username");
    if (name != root.end() && name->is_string()) {
      const std::string given = name->get<std::string>();
      if (isUsableUsername(given)) {
        // A reply without a usable user name keeps the one from an earlier reply.
        username = given;
      } else {
        log("Ignoring a user name that cannot be part of an asset URL");
      }
    }
  }
  if (dropped > 0) log("Skipped " + std::to_string(dropped) + " list entries whose names are not usable asset names");
  parseStorageBlock(root);
  std::sort(publicList.begin(), publicList.end());
  std::sort(userList.begin(), userList.end());
}

void AssetCatalog::parseResourceListResponse(const std::string& body) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& error) {
    log(std::string("JSON parse error: ") + error.what());
    return;
  }
  userList.clear();
  resourceIds.clear();
  if (root.is_object()) {
    const auto resources = root.find("resources");
    if (resources != root.end() && resources->is_array()) {
      for (const nlohmann::json& element : *resources) {
        if (!element.is_object()) continue;
        const auto name = element.find("name");
        if (name == element.end() || !name->is_string()) continue;
        const auto id = element.find("id");
        userList.push_back(name->get<std::string>());
        // Keyed by name, so the sort below cannot separate a name from its id. A resource without
        // a text id gets an empty one, and of two with the same name the later id stays.
        resourceIds[userList.back()] = (id != element.end() && id->is_string()) ? id->get<std::string>() : "";
      }
    }
  }
  std::sort(userList.begin(), userList.end());
}

void AssetCatalog::fetchResourceList() {
  // The list comes from the provider within this call, with no request to wait for. Without a
  // provider publicList keeps its content, yet the list still counts as loaded.
  if (config.listProvider) publicList = config.listProvider();
  userList.clear();
  listLoaded = true;
}

}  // namespace Zorvane3D
