#pragma once

#include "engine/assets/AssetNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class AssetPathManager;
class IMyHttpClient;
class MaterialManager;
class ScriptParser;
class Zorvane3DEngine;

// Makes the assets a game document refers to available before its program
// runs. What counts as an asset comes from the code schema: a command with
// "hasAssets" lists its asset attributes, each with an optional default, a
// default sub-directory and rules for companion files ("obj=mtl;gltf=bin").
// Every asset path becomes a URL through the path manager. The engine makes
// one during its core set-up; main thread only.
//
// This loader lists and resolves assets but downloads nothing yet: it finds
// everything in place and completes at once. Hosts and tests may derive
// from it to take over LoadXmlAssets and Clear.
class AssetLoader {
 public:
  // Asset path to the asset type folder that a schema default names.
  using SubDirTable = std::unordered_map<std::string, std::string>;

  // Takes the engine (Zorvane3DEngine::getEngine) and its generator, HTTP
  // client and material manager; a missing engine leaves them empty.
  AssetLoader();
  virtual ~AssetLoader();
  AssetLoader(const AssetLoader&) = delete;
  AssetLoader& operator=(const AssetLoader&) = delete;

  // Forgets the bookkeeping of the previous game; cancels nothing.
  virtual void Clear();
  // Calls `onLoaded` once the document's assets are ready (also when
  // nothing had to be fetched), after progress 0 to 1; empty callbacks are
  // not called.
  virtual void LoadXmlAssets(pugi::xml_document* document, std::function<void()> onLoaded,
                             std::function<void(double)> onProgress, int count);

  // The element's asset paths in schema order (duplicates kept): its asset
  // attributes' values, or the schema defaults of those it lacks, split at
  // ",", with the companions that the rules derive. Names that are no usable
  // asset file name are dropped. True when the list is not empty.
  bool HasAssets(const pugi::xml_node& element, std::vector<std::string>& paths);
  // As HasAssets; also records the default sub-directory of each path that
  // came from a default which names one (the table is only added to).
  bool HasAssetsWithSubDirs(const pugi::xml_node& element, std::vector<std::string>& paths, SubDirTable& subDirs);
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

  const AssetPathManager& getAssetPathManager() const { return *assetPathManager; }

  // Writes one file into the asset cache folder; a name that is empty or
  // would lead outside the folder writes nothing, and a failed write is
  // passed over.
  static void writeAssetToCache(const std::string& name, const std::vector<std::uint8_t>& bytes);
  // A callback reporting `progress(low + (high - low) * x)` for x, unclamped;
  // empty for an empty `progress`.
  static std::function<void(double)> mapProgressWindow(std::function<void(double)> progress, double low, double high);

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

 private:
  void collectNode(const pugi::xml_node& node, int documentVersion, bool skipLoadedMaterials,
                   std::vector<std::string>& paths, SubDirTable& subDirs, AssetUrlMap& urlMap);
  bool isLoadedMaterial(const pugi::xml_node& node) const;
};

}  // namespace Zorvane3D
