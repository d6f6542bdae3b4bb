#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

class CodeSchema;

// Lists, as readable sentences, the places where a game document breaks the
// code schema: unknown or unimplemented commands, asset-library presets used
// as commands, forbidden nesting, values outside a fixed list and references
// to names that no element defines.
namespace SchemaValidator {

// Checks the descendants of `root` (the document's root element is never
// checked itself). At most about `limit` messages, in document order; a limit
// of 0 or less gives none, so an empty result means valid only for a
// positive limit.
std::vector<std::string> validate(const pugi::xml_node& root, CodeSchema& schema, int limit);

// Whether the block editor may put a `child` element directly into a
// `parent` element. Names the schema does not know are allowed.
bool isNestingAllowed(CodeSchema& schema, const std::string& parent, const std::string& child);

}  // namespace SchemaValidator

}  // namespace Zorvane3D
