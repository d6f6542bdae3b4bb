#pragma once

#include <pugixml.hpp>

#include <string_view>

namespace Zorvane3D::LocalAssetReferences {

// How a game document names the user's local assets: an attribute value
// "local:" + the asset's name, alone or as one piece of a comma list
// (blanks around a piece aside), on any element. What a model names itself
// (the pictures of its materials) is the model's, not the document's. The
// walks go without recursion, so a document nested however deeply cannot
// exhaust the stack, and look at each attribute once.

inline constexpr std::string_view kPrefix = "local:";

// Whether an attribute of `start` or of a node below it names the local
// asset `name`.
bool namedIn(pugi::xml_node start, std::string_view name);
// Whether an attribute of `start` or of a node below it names any local
// asset.
bool anyIn(pugi::xml_node start);

}  // namespace Zorvane3D::LocalAssetReferences
