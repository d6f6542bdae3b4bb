#pragma once

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

// One element's reference to one asset: the element (a handle into the
// caller's document), the asset path as collected and the URL built for it.
struct AssetNode {
  pugi::xml_node node;
  std::string assetPath;
  std::string url;
};

// URL to the references that share it, each list in collection order: one
// URL is fetched once however many elements name it.
using AssetUrlMap = std::unordered_map<std::string, std::vector<AssetNode>>;

}  // namespace Zorvane3D
