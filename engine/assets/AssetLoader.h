#pragma once

#include <functional>

namespace pugi {
class xml_document;
}

namespace Zorvane3D {

// Gets a game document's assets ready before its program runs. This base
// loader finds everything already in place: it reports full progress and
// calls back at once. Loaders that download what is missing derive from it.
class AssetLoader {
 public:
  virtual ~AssetLoader() = default;

  // Forgets the bookkeeping of the previous game.
  virtual void Clear() {}
  // Calls `onLoaded` on the main thread once the document's assets are
  // ready (also when nothing had to be fetched), after progress 0 to 1.
  virtual void LoadXmlAssets(pugi::xml_document* document, std::function<void()> onLoaded,
                             std::function<void(double)> onProgress, int count);
};

}  // namespace Zorvane3D
