#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

// One element's reference to one asset, with what processing needs of the
// element copied out of the document: a download may outlive the document
// (the editor deletes the element, a new game replaces it), so nothing here
// points into it.
struct AssetNode {
  std::string elementName;
  // The element's "name" attribute, for "Material" elements (whose named
  // material may already be loaded); empty otherwise.
  std::string materialName;
  std::string assetPath;
  std::string url;
  // The element's document id, the block a file that cannot be read is
  // said on; -1 when it has none (a package's asset list).
  std::int64_t blockId = -1;

  // The record of `element`'s reference, with the element's name, id (and
  // a Material's "name") copied.
  static AssetNode of(const pugi::xml_node& element, std::string assetPath, std::string url);
};

// URL to the references that share it, each list in collection order: one
// URL is fetched once however many elements name it.
using AssetUrlMap = std::unordered_map<std::string, std::vector<AssetNode>>;

}  // namespace Zorvane3D
