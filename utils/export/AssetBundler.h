#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
  // game's asset loader takes from that attribute (pieces, companions by
  // the schema's rules). Without it the value is one path.
  std::function<std::vector<std::string>(const std::string& nodeName, const std::string& attributeName,
                                         const std::string& value)>
      expandValue;
  // Optional: (file bytes, extension without dot) to the texture file names
  // a model's materials name, as the asset loader reads them; asked for
  // every file placed in "models", so it answers none for what is no model.
  // They are brought along beside the model like an OBJ library's textures.
  std::function<std::vector<std::string>(const std::vector<std::uint8_t>& bytes, const std::string& extension)>
      modelTextures;
};

// Gathers every file a compiled game names into the export's media folder:
// "local:" assets from the user's asset library (as "local_<name>"), the
// others from the HTTP client's disk cache or downloaded from the URL the
// resolver gives, each under its file name in the folder of its asset type;
// an OBJ model brings its material libraries and their textures.
class AssetBundler {
 public:
  AssetBundler() = delete;

  using Progress = std::function<void(int completed, int total)>;
  using Completion = std::function<void(bool ok, const std::string& message)>;

  // Starts the job and returns. `onProgress` is called once per finished
  // file (the total grows as models bring companions); `onComplete` once at
  // the end, after the last progress call, with false and every error
  // message (one per line) when anything failed. Both may run inside this
  // call or later from the HTTP client's poll. Never throws.
  static void bundle(const AssetBundleInput& input, Progress onProgress, Completion onComplete);
};

}  // namespace Zorvane3D
