#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D::AssetDeleteQuestion {

// What the asset library's delete question says of the open game.

// The name the open game goes by: its project's name as the editor shows
// it, else its document's root `name`, else "Untitled".
std::string gameName(const std::string& projectName, const pugi::xml_document* document);

// The question's line for a local asset `name` of `type` ("textures",
// "sounds", ...) that the document names, for example
// "\"woods\" uses wood.png: its blocks that name it will show nothing of it.";
// empty when the document names it nowhere (or there is no document).
std::string usageLine(const std::string& projectName, const pugi::xml_document* document, const std::string& type,
                      const std::string& name);

}  // namespace Zorvane3D::AssetDeleteQuestion
