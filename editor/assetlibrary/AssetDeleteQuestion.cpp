/*
 * Words the warning shown before a local asset is deleted, naming the open game by the first title
 * that is not empty.
 */
#include "editor/assetlibrary/AssetDeleteQuestion.h"

#include "utils/storage/LocalAssetReferences.h"

namespace Zorvane3D::AssetDeleteQuestion {

std::string gameName(const std::string& projectName, const pugi::xml_document* document) {
  if (!projectName.empty()) return projectName;
  const char* own = document ? document->document_element().attribute("name").value() : "";
  // pugixml returns an empty string, not null, for a missing attribute, so reading the first
  // character needs no check of its own.
  return *own != '\0' ? own : "Untitled";
}

std::string usageLine(const std::string& projectName, const pugi::xml_document* document, const std::string& type,
                      const std::string& name) {
  if (!document || !LocalAssetReferences::namedIn(document->document_element(), name)) return {};
  const char* verb = type == "sounds" ? "play" : "show";
  return "\"" + gameName(projectName, document) + "\" uses " + name + ": its blocks that name it will " + verb +
         " nothing of it.";
}

}  // namespace Zorvane3D::AssetDeleteQuestion
