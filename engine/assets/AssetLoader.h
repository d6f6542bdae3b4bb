#pragma once

#include "engine/assets/AssetNode.h"
#include "engine/assets/LocalAssetFolders.h"
#include "engine/models/ModelCompanions.h"
#include "engine/script/FrameClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

class AssetPathManager;
class IMyHttpClient;
class MaterialManager;
class ScriptParser;
class VideoWarmup;
class Zorvane3DEngine;
struct HttpRequestData;

// Makes the assets a game document refers to available before its program
// runs. What counts as an asset comes from the code schema: a command with
// "hasAssets" lists its asset attributes, each with an optional default, a
// default sub-directory and rules for further files derived from a path's
// extension (the shipped schema has none: a model's side files are the
// ones it names). Every asset path becomes a URL through the path manager;
// "local://" URLs are read from the local asset folders (LocalAssetFolders),
// the others fetched through the engine's HTTP client and its disk cache.
// Everything lands in the asset cache folder, which the engine registers
// with OGRE. The engine makes one during its core set-up; main thread only.
//
// Callers: the engine's game reload (Clear, then LoadXmlAssets); the game
// runtime library with a package's asset list; the editor's attribute
// editor, asset library and block editor (LoadNodeAssets, HasAssets). Each
// passes 3 retries.
class AssetLoader {
 public:
  // Asset path to the asset type folder that a schema default names.
  using SubDirTable = std::unordered_map<std::string, std::string>;
  using Completion = std::function<void()>;
  using Progress = std::function<void(double)>;
  using Results = std::vector<std::shared_ptr<HttpRequestData>>;

  // Takes the engine (Zorvane3DEngine::getEngine) and its generator, HTTP
  // client and material manager; a missing engine leaves them empty.
  AssetLoader();
  virtual ~AssetLoader();
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;

  // Forgets the bookkeeping of the previous game; cancels nothing.
  virtual void Clear();

  // ---- Loading ----
  // Reads, downloads, caches and prepares every asset of the document, then
  // calls `completion` once (inside the call when nothing had to wait).
  // Progress runs 0..0.85 over the main downloads and the rest over model
  // libraries and textures; the completion, not a 1, marks the end. A
  // document that uses video also waits for the video warm-up.
  virtual void LoadXmlAssets(pugi::xml_document* document, Completion completion, Progress progress, int retries);
  // The assets of one element alone (not its children), URLs built with its
  // own name and the caller's document version; no progress. Virtual so
  // that tests can hold the completion.
  virtual void LoadNodeAssets(const pugi::xml_node& element, int documentVersion, Completion completion, int retries);
  // Whether every asset the document names has been fetched since Clear
  // (or is a "Material" whose named material is loaded). True for none.
  bool IsAssetsLoaded(pugi::xml_document* document);

  // ---- Collection ----
  // The element's asset paths in schema order (duplicates kept): its asset
  // attributes' values, or the schema defaults of those it lacks, split at
  // ",", with the companions that the rules derive. Names that are no usable
  // asset file name are dropped. True when the list is not empty.
  bool HasAssets(const pugi::xml_node& element, std::vector<std::string>& paths);
  // As HasAssets; also records the default sub-directory of each path that
  // came from a default which names one (the table is only added to).
  bool HasAssetsWithSubDirs(const pugi::xml_node& element, std::vector<std::string>& paths, SubDirTable& subDirs);
  // The asset paths of one attribute's value by the same rules: the usable
  // pieces between ",", each followed by the companions that the schema's
  // "additionalFiles" of that attribute derive. None for an attribute that
  // is not an asset attribute of a command with assets.
  std::vector<std::string> expandAssetValue(const std::string& nodeName, const std::string& attributeName,
                                            const std::string& value);
  // For each rule "ext=companion,..." whose ext equals the path's extension
  // exactly, appends stem + "." + companion when that is a usable name.
  void addAdditionalAssetFiles(const std::string& assetPath, const std::string& rules, std::vector<std::string>& paths);
  // Fills `urlMap` with every asset reference of the document, grouped by
  // URL; walks without recursion. With `skipLoadedMaterials`, "Material"
  // elements whose named material is loaded add no records. A path whose
  // URL cannot be built is logged and skipped. Returns the document version.
  int collectAssetNodesFromXml(pugi::xml_document* document, AssetUrlMap& urlMap, bool skipLoadedMaterials);
  // The version 1 folder of the element's asset type.
  std::string getAssetBaseUrl(const pugi::xml_node& element) const;

  // ---- Texture materials ----
  // A lit texture material named after the asset path in lower case, for
  // jpg, png, jpeg, bmp and tga files, unless one of that name exists.
  // False when the bytes are no picture that can be decoded.
  bool createMaterialFromTexture(const std::string& assetPath, std::vector<std::uint8_t>& bytes);
  // The element's "shadowType", "lightPicker", "castSelfShadow" and
  // "alphaBlending" applied to the material; receive-shadows always.
  void applyMaterialRuntimeSettings(const pugi::xml_node& element, const std::string& materialName);
  // True only for "bothSides" exactly "1".
  bool determineBothSides(const pugi::xml_node& element, const std::string& materialName) const;
  // Notes the "texture" of every "Plane" element.
  void collectPlaneMaterials(pugi::xml_document* document);
  const std::unordered_map<std::string, bool>& getPlaneTextures() const { return planeTextures; }

  // ---- Model companions and textures ----
  // What comes with a model is what it names (listModelNamedFiles), never a
  // guess from its extension. A model's own files are read only inside the
  // asset folders: the local asset folders for a local model (by bare
  // name), the asset cache for a downloaded one; the names it gives are
  // fetched only below its own URL folder. Every name needs an asset file's
  // extension, every file read must be a regular one; the model goes on
  // without any other, and each refused name is logged once.

  // Addresses of files in the local asset folders.
  static constexpr std::string_view kLocalScheme = "local://";
  static bool isLocalUrl(const std::string& url) { return url.rfind(kLocalScheme, 0) == 0; }
  // Whether the URL (without its query) ends in a model file extension.
  static bool isModelFileUrl(const std::string& url);
  // The text after the last "." without its query, case kept.
  static std::string extractUrlExtension(const std::string& url);
  // The URL up to and including its last "/".
  static std::string extractUrlBaseDir(const std::string& url);
  // The URL's last part without its query, case kept.
  static std::string modelFileName(const std::string& url);
  // Every file the model file `modelName` names beside itself, as it names
  // them, each once: its text's names, its libraries' names and the
  // pictures its materials name, pictures inside the file left out. `read`
  // serves the named files by name (the libraries, and what the importer
  // asks for). None for a file that is no model; a model the importer
  // cannot read is logged and names what its text names.
  static std::vector<std::string> listSideFiles(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                                const ModelCompanions& read);
  // Brings what the models among `results` name into the cache (for
  // downloaded ones, one batch of what their text names, then one of what
  // their libraries and materials name), then calls `completion` once.
  void discoverAndDownloadModelTextures(const Results& results, Completion completion, Progress progress, int retries);
  void processModelTextureDiscovery(const Results& results, Completion completion, Progress progress, int retries);
  // Copies what a local model names from the local asset folders into the
  // cache.
  void resolveLocalModelDependencies(const HttpRequestData& result);

  // Where "local:" assets and their side files are read: the user's store
  // unless a host points the loader at an exported game's media folder.
  void setLocalAssetFolders(LocalAssetFolders folders) { localAssets = std::move(folders); }
  const LocalAssetFolders& getLocalAssetFolders() const { return localAssets; }

  // ---- A deleted local asset ----
  // Forgets what this session made of the local asset `name` of `type`, so
  // that the editor shows what the game shows elsewhere: its copy in the
  // asset cache ("local_" + name); for a model, its own folder there, and
  // the flat copies an earlier version cached of the files it names that no
  // other cached local model names; the OGRE resources made from them,
  // by one rule for every type: those named after the cached copy
  // ("local_<name>" and "local_<name>#...": a model's meshes, materials and
  // skeleton, the texture that objects loaded by the copy's file name), a
  // picture's texture material "local:<name>" in lower case, and the
  // textures of the materials released that no other material uses. Those
  // an object still draws go at the next Clear, once the reload has torn the
  // scene down.
  void forgetLocalAsset(const std::string& type, const std::string& name);

  // ---- Pipeline steps ----
  void downloadAndProcessAssets(AssetUrlMap urlMap, Completion completion, Progress progress, int retries);
  void partitionByLocality(const AssetUrlMap& urlMap, Results& localResults, std::vector<std::string>& remoteUrls);
  std::shared_ptr<HttpRequestData> makeLocalRequestResult(const std::string& url) const;
  void processHttpResult(HttpRequestData& result, const AssetUrlMap& urlMap);
  void processHttpResults(const Results& results, const AssetUrlMap& urlMap);
  void proccessAssetNode(const AssetNode& record, std::vector<std::uint8_t>& bytes);
  void finalizeAssetPipeline(Results results, Completion completion, Progress progress, int retries);
  // Holds `completion` back, when `gate` is set, until the video warm-up
  // has ended or the time-out has passed, looking once per frame event.
  Completion wrapWithVideoWarmupGate(Completion completion, bool gate);

  // The warm-up behind the video gate; the video player's own by default.
  void setVideoWarmup(std::shared_ptr<VideoWarmup> value);
  void setVideoWarmupTimeout(std::chrono::milliseconds value) { videoWarmupTimeout = value; }
  // The clock the time-out runs on: the steady clock unless a test gives one.
  void setVideoWarmupClock(FrameClock clock) { videoWarmupClock = clock ? std::move(clock) : steadyFrameClock(); }

  const AssetPathManager& getAssetPathManager() const { return *assetPathManager; }

  // Writes one file into the asset cache folder; a name that is empty or
  // would lead outside the folder writes nothing, and a failed write is
  // passed over.
  static void writeAssetToCache(const std::string& name, const std::vector<std::uint8_t>& bytes);
  // A callback reporting `progress(low + (high - low) * x)` for x, unclamped;
  // empty for an empty `progress`.
  static Progress mapProgressWindow(Progress progress, double low, double high);

 protected:
  std::shared_ptr<ScriptParser> scriptParser;
  std::shared_ptr<IMyHttpClient> httpClient;
  std::shared_ptr<MaterialManager> materialManager;
  Zorvane3DEngine* engine = nullptr;
  // The version 1 root: the service's web root + "/editor/".
  std::string assetBaseUrl;
  std::unique_ptr<AssetPathManager> assetPathManager;
  // URLs whose results were processed successfully, until Clear.
  std::unordered_map<std::string, bool> loadedAssets;
  // The textures of the "Plane" elements of the last document loaded.
  std::unordered_map<std::string, bool> planeTextures;
  std::shared_ptr<VideoWarmup> videoWarmup;
  std::chrono::milliseconds videoWarmupTimeout{30000};
  FrameClock videoWarmupClock = steadyFrameClock();
  LocalAssetFolders localAssets = LocalAssetFolders::userStore();

 private:
  // Deleted local assets whose resources an object drew.
  std::vector<std::string> resourcesToForget;

  void collectNode(const pugi::xml_node& node, int documentVersion, bool skipLoadedMaterials,
                   std::vector<std::string>& paths, SubDirTable& subDirs, AssetUrlMap& urlMap);
  // Empty, after a log line, when the path names no usable user id.
  std::vector<std::string> expandAttributeValue(const std::string& value, const std::string& rules);
  std::string tryBuildAssetUrl(int version, const std::string& nodeName, const std::string& path) const;
  bool isLoadedMaterial(const AssetNode& record) const;
  // Says on each block that names the URL's picture or model why it could
  // not be had: not found, an empty file, not downloaded.
  static void reportFetchFailure(const HttpRequestData& result, const std::vector<AssetNode>& records);
  // The OGRE resources made of a local asset; false, leaving them, when an
  // object draws them and not `evenIfDrawn`.
  bool forgetMadeResources(const std::string& name, bool evenIfDrawn);
  void forgetDrawnResources();
  // Starts the warm-up thread when the document uses video and the player
  // is not warm yet; true when the completion has to wait for it.
  bool startVideoWarmupFor(pugi::xml_document* document);
  // Present in the cache under the URL's own name or its flat name.
  bool isCached(const std::string& url) const;
};

}  // namespace Zorvane3D
