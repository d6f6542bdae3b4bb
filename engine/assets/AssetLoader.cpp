#include "engine/assets/AssetLoader.h"

namespace Zorvane3D {

void AssetLoader::LoadXmlAssets(pugi::xml_document* /*document*/, std::function<void()> onLoaded,
                                std::function<void(double)> onProgress, int /*count*/) {
  if (onProgress) onProgress(1.0);
  if (onLoaded) onLoaded();
}

}  // namespace Zorvane3D
