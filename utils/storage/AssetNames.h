#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D::AssetNames {

// What the asset loader and the export's asset bundler agree on about the
// asset names of a game document.

// One element name whose assets belong to an asset type folder other than
// the default "textures" ("Charictar" is the document's own spelling).
struct NodeAssetType {
  const char* nodeName;
  const char* assetType;
};
const std::vector<NodeAssetType>& nodeAssetTypes();
// The asset type folder of an element's assets: "models", "sounds",
// "videos" or "textures" (every name not in the table).
std::string assetTypeOfNode(std::string_view nodeName);

// Pieces between separators in order; an empty piece between two
// separators counts, a trailing separator adds none.
std::vector<std::string> splitPieces(const std::string& text, char separator);

// Whether a piece of an asset attribute can be fetched and cached: a valid
// asset file name (FileManager::isValidFileName) that cannot change the URL
// it becomes part of. Refusing a name for its characters is logged.
bool isUsableAssetPath(const std::string& path);
// The same rule without the log line, for callers that report refusals
// their own way (one line per service reply).
bool isUsableAssetName(const std::string& path);

// An asset as the asset library shows it, the one name every message about
// a missing or unusable asset gives: the user's own "local:tree.png", and
// its asset cache copy "local_tree.png", are "tree.png"; other names are
// kept.
std::string shownName(std::string_view name);

}  // namespace Zorvane3D::AssetNames
