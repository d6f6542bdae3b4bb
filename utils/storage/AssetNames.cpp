/*
 * Settles questions about asset names by text rules alone: the type folder of an element, the
 * pieces of a text, whether a name may go into a URL, and how a name is shown. The two usability
 * checks accept the same names and differ only in logging.
 */
#include "utils/storage/AssetNames.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

namespace Zorvane3D::AssetNames {

namespace {

// The cast matters: where char is signed, bytes from 0x80 up would be negative and count as
// control characters, refusing UTF-8 names.
bool holdsUrlBreakingByte(const std::string& path) {
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%' || c == '?' || c == '#') return true;
  }
  return false;
}

}  // namespace

const std::vector<NodeAssetType>& nodeAssetTypes() {
  static const std::vector<NodeAssetType> table{
      {"Model", "models"},         {"SubModel", "models"}, {"Charictar", "models"}, {"LoadAnimation", "models"},
      {"Vehicle", "models"},       {"LoadSound", "sounds"}, {"Material", "textures"}, {"Video", "videos"},
  };
  return table;
}

std::string assetTypeOfNode(std::string_view nodeName) {
  for (const NodeAssetType& entry : nodeAssetTypes()) {
    if (nodeName == entry.nodeName) return entry.assetType;
  }
  return "textures";
}

// With ';', "a;;b;" gives "a", "" and "b"; an empty text gives no pieces.
std::vector<std::string> splitPieces(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// An asset path becomes part of a URL that carries the user's cookies: "?"
// and "#" would cut it into another request, and an encoded "%2e%2e/" would
// climb out of the asset folder once the server decodes it.
bool isUsableAssetName(const std::string& path) {
  return FileManager::isValidFileName(path) && !holdsUrlBreakingByte(path);
}

bool isUsableAssetPath(const std::string& path) {
  // A name refused here gets no log line from this function; only the URL rule below writes one.
  if (!FileManager::isValidFileName(path)) return false;
  if (!holdsUrlBreakingByte(path)) return true;
  ZrvLog::message("AssetLoader: Skipping asset path '" + ZrvLog::printable(path) +
                  "': '%', '?', '#' and control characters are not allowed in asset names");
  return false;
}

// Takes off one prefix at most: "local:local_a.png" is shown as "local_a.png".
std::string shownName(std::string_view name) {
  for (const std::string_view prefix : {std::string_view("local:"), std::string_view("local_")}) {
    if (name.substr(0, prefix.size()) == prefix) return std::string(name.substr(prefix.size()));
  }
  return std::string(name);
}

}  // namespace Zorvane3D::AssetNames
