/*
 * Turns the code schema into a Markdown reference for the knowledge base. After a fixed
 * introduction it walks the commands in the order the schema returns them, writing a heading, the
 * optional category and parents, and one line per attribute. choiceList formats the lists that the
 * schema stores with bars between the values.
 */
#include "tools/media/KnowledgeBaseSchemaText.h"

#include <string_view>

#include "engine/document/CodeSchema.h"

namespace Zorvane3D {

namespace {

// "a|b|c" as "`a`, `b`, `c`".
std::string choiceList(std::string_view values) {
  std::string list;
  std::size_t start = 0;
  // With "a|b" the parts end at 1 and 3, and start then becomes 4, past the size of 3, which ends
  // the loop. The clamp to the size handles the last part, which has no bar after it. An empty
  // string would still give one empty pair of backticks, so the callers test for that first.
  while (start <= values.size()) {
    const std::size_t end = std::min(values.find('|', start), values.size());
    if (!list.empty()) list += ", ";
    list += "`" + std::string(values.substr(start, end - start)) + "`";
    start = end + 1;
  }
  return list;
}

}  // namespace

std::string knowledgeBaseSchemaText(CodeSchema& schema) {
  std::string text =
      "# Command reference\n\n"
      "Generated from codeSchema.xml, the schema the editor checks documents against. Every command is an XML "
      "element of the game document (root `Quillmoor3D`); its attributes are listed with their type, their "
      "default (used when the attribute is left out) and, where the value is one of a fixed set, the choices. "
      "An attribute marked literal is plain text, used exactly as typed: names of objects or variables in it stay "
      "words (`Set` gives such a property a variable's value).\n";
  for (const pugi::xml_node& command : schema.getCommands("")) {
    const std::string name = command.attribute("name").value();
    text += "\n## " + name + "\n\n";
    // pugixml returns an empty string for a missing attribute, so this one test covers both
    // missing and empty.
    if (const char* category = command.attribute("category").value(); *category) {
      text += "Category: " + std::string(category) + ".\n";
    }
    if (const char* parents = command.attribute("allowedParents").value(); *parents) {
      text += "Allowed inside: " + choiceList(parents) + ".\n";
    }
    const std::vector<pugi::xml_node> attributes = schema.getAttributes(name, "");
    if (attributes.empty()) {
      text += "No attributes.\n";
      continue;
    }
    text += "Attributes:\n";
    for (const pugi::xml_node& attribute : attributes) {
      text += "- `" + std::string(attribute.attribute("name").value()) + "`: " + attribute.attribute("type").value();
      // This tests for presence, not for text: an attribute whose default is the empty string
      // still gets its default listed, unlike one with no default at all.
      if (const pugi::xml_attribute fallback = attribute.attribute("default")) {
        text += ", default `" + std::string(fallback.value()) + "`";
      }
      if (const char* values = attribute.attribute("values").value(); *values) {
        text += ", one of " + choiceList(values);
      }
      if (CodeSchema::isLiteral(attribute)) text += ", literal";
      text += "\n";
    }
  }
  return text;
}

}  // namespace Zorvane3D
