#include "engine/commands/SchemaAttributeValues.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/CommandBase.h"

#include <algorithm>

namespace Zorvane3D {

std::vector<SchemaAttributeValue> schemaAttributeValues(CommandBase& generator, CodeSchema& schema,
                                                        const std::string& command, pugi::xml_node& element) {
  std::vector<SchemaAttributeValue> values;
  for (const pugi::xml_attribute& attribute : generator.getNodeAttributes(element)) {
    const pugi::xml_node schemaAttribute = schema.getAttribute(command, attribute.name());
    if (!schemaAttribute || schemaAttribute.attribute("hidden").as_bool()) continue;
    const std::string name = schemaAttribute.attribute("name").value();
    const bool hasAssets = schemaAttribute.attribute("hasAssets").as_bool();
    std::string lua =
        generator.getValueByTypeWithPropertyResolution(attribute.value(), element, schemaAttribute, hasAssets);
    if (lua.empty()) continue;

    const auto earlier = std::find_if(values.begin(), values.end(),
                                      [&](const SchemaAttributeValue& value) { return value.name == name; });
    if (earlier == values.end()) {
      values.push_back({name, std::move(lua)});
    } else if (name == attribute.name()) {
      earlier->lua = std::move(lua);
    }
  }
  return values;
}

}  // namespace Zorvane3D
