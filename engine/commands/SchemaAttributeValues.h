#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

class CodeSchema;
class CommandBase;

// One attribute of an element as the code schema lists it for the element's
// command: the schema's own spelling of the name and the value as Lua.
struct SchemaAttributeValue {
  std::string name;
  std::string lua;
};

// The element's attributes that the schema lists for `command` and does not
// hide, in the generator's attribute order, each rendered by its schema type
// with names resolved (asset attributes that reference no command map to
// their cache names). Commands that copy an element onto a Lua object walk
// its attributes this way.
// - The schema matches names without regard to letter case, and the
//   schema's spelling is the one returned, so `FrameRate` still reaches the
//   property `frameRate`.
// - A value that renders as nothing is left out: an assignment without a
//   value would not compile and would take the command's other assignments
//   with it.
// - Each schema attribute comes once: of two attributes that differ only
//   in letter case, the one spelt as the schema spells it wins, else the
//   first.
std::vector<SchemaAttributeValue> schemaAttributeValues(CommandBase& generator, CodeSchema& schema,
                                                        const std::string& command, pugi::xml_node& element);

}  // namespace Zorvane3D
