#pragma once

#include "utils/export/LeftOutAssets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

class IMyHttpClient;

// What one bundle job works on; filled by the caller, only read.
struct AssetBundleInput {
  // The compiled game's assets list ("assets.xml" of its game package).
  std::string assetsXmlPath;
  // The export's media folder: "models", "sounds" and "textures" are made in it.
  std::string outputMediaDir;
  // Cache look-ups and downloads; may be empty (cloud assets then fail).
  std::shared_ptr<IMyHttpClient> httpClient;
  // (attribute value, asset type) to the download URL of a cloud asset;
  // empty when it cannot be resolved.
  std::function<std::string(const std::string& value, const std::string& assetType)> resolver;
  // Optional: (node name, attribute name, value) to the asset paths the
  // game's asset loader takes from that attribute (pieces at ",", usable
  // names only, what the schema's rules derive). Without it the value is
  // one path.
  std::function<std::vector<std::string>(const std::string& nodeName, const std::string& attributeName,
                                         const std::string& value)>
      expandValue;
  // A file a model names, by its name as the model gives it; none when it
  // is not there.
  using SideFileRead = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;
  // Optional: (model file name, its bytes, a reader of the files it names)
  // to every file the model names beside itself, as it names them, by the
  // game's own rule (the asset loader's: its text's names, its libraries'
  // names, the pictures its materials name). Asked for each asset of the
  // list placed in "models", so it answers none for what is no model.
  // Without it a model travels alone.
  std::function<std::vector<std::string>(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                         const SideFileRead& read)>
      modelSideFiles;
};

// Gathers every file a compiled game names into the export's media folder:
// "local:" assets from the user's asset library (as "local_<name>"), the
// others from the HTTP client's disk cache or downloaded from the URL the
// resolver gives, each under its file name in the folder of its asset type;
// a model brings the files it names beside itself into the same folder.
class AssetBundler {
 public:
  AssetBundler() = delete;

  using Progress = std::function<void(int completed, int total)>;
  // `leftOut`: every file the game or its models name that is not in the
  // media folder, and why, in the order met.
  using Completion =
      std::function<void(bool ok, const std::string& message, const std::vector<LeftOutAsset>& leftOut)>;

  // Starts the job and returns. `onProgress` is called once per finished
  // file (the total grows as models bring companions); `onComplete` once at
  // the end, after the last progress call, with false and every error
  // message (one per line) when anything failed, and what was left out (a
  // model's file its server does not have leaves `ok` true). Both may run
  // inside this call or later from the HTTP client's poll. Never throws.
  static void bundle(const AssetBundleInput& input, Progress onProgress, Completion onComplete);
};

}  // namespace Zorvane3D
