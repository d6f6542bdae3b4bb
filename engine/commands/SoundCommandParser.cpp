/*
 * Builds the Lua text of a sound command from the attribute values that schemaAttributeValues
 * returns. Each value becomes one assignment to a fresh object inside the table's init, and the
 * object's own init call follows them, so it sees every setting.
 */
#include "engine/commands/SoundCommandParser.h"

#include "engine/commands/SchemaAttributeValues.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptUtils.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Zorvane3D {

ScriptResult SoundCommandParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  // Leaves before an id is drawn, so an undescribed command does not shift the numbers of later
  // globals.
  if (!schema->getCommand(name)) return result;

  std::vector<SchemaAttributeValue> values = schemaAttributeValues(*this, *schema, name, element);
  // Setting `loops` replaces the -1 that an infinite loop sets, and `loops`
  // sorts after `infiniteLoop`: assigned last, a set infinite loop wins.
  std::stable_partition(values.begin(), values.end(),
                        [](const SchemaAttributeValue& value) { return value.name != "infiniteLoop"; });

  // The id keeps two elements of the same command from overwriting each other's global table.
  const std::string variable = name + Zorvane3DUtils::getNextIdStr();
  std::string lua = variable + " = {\n";
  lua += "init = function(self)\n";
  lua += "local model = " + type + ".new()\n";
  for (const SchemaAttributeValue& value : values) {
    lua += "model" + ScriptUtils::luaMemberAccess(value.name) + " = " + value.lua + "\n";
  }
  lua += "model:init()\nend\n}\n";
  lua += "safeCall(" + variable + ".init, " + variable + ")\n";
  result.script = std::move(lua);
  return result;
}

}  // namespace Zorvane3D
