/*
 * Builds a self-contained record of one element's asset reference: names and id are copied from
 * the element, while the path and URL strings are moved in.
 */
#include "engine/assets/AssetNode.h"

#include <pugixml.hpp>

#include <cstring>

namespace Zorvane3D {

AssetNode AssetNode::of(const pugi::xml_node& element, std::string assetPath, std::string url) {
  AssetNode record;
  record.elementName = element.name();
  if (std::strcmp(element.name(), "Material") == 0) record.materialName = element.attribute("name").value();
  record.blockId = element.attribute("id").as_llong(-1);
  record.assetPath = std::move(assetPath);
  record.url = std::move(url);
  return record;
}

}  // namespace Zorvane3D
