/*
 * Checks a game document against the code schema and returns the violations as sentences.
 * validate() makes two passes over the tree: the first gathers the names that elements define, the
 * second walks the elements in document order and tests commands, nesting and attributes. The
 * second pass needs the complete result of the first, because a reference may point to an element
 * further down. The checks share the message list and a counter of messages still wanted, which
 * ends the walk when it is used up. isNestingAllowed() applies the same nesting lists to a single
 * pair of names, without a document.
 */
#include "engine/document/SchemaValidator.h"

#include "engine/document/CodeSchema.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <map>
#include <set>

namespace Zorvane3D::SchemaValidator {

namespace {

using DefinedNames = std::map<std::string, std::set<std::string>>;
using XmlTreeWalk::Step;

// Strips spaces and tabs only, not line breaks. Text made of nothing else gives an empty string,
// and that case must return early because there is no first character to cut from.
std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Every piece counts, the empty one after a trailing separator too, so a
// list such as "Level," names the empty item. The item itself is not trimmed.
bool listContains(const std::string& list, char separator, const std::string& item) {
  // For "Level," and an empty item, the first piece "Level" does not match, start becomes 6, the
  // length of the list, and the piece from there is empty and matches. An empty list also has one
  // empty piece, so callers test for an empty list first where it means "no restriction".
  std::size_t start = 0;
  while (true) {
    const std::size_t end = list.find(separator, start);
    // On the last piece end is npos; the count is then larger than what is left, and substr stops
    // at the end of the text.
    if (trimmedText(list.substr(start, end - start)) == item) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Groups the names by the element that carries them, so a Sound and a Level of the same name stay
// apart. It does not consult the schema, so names inside unknown or too deeply nested elements
// count as defined.
void collectDefinedNames(const pugi::xml_node& root, DefinedNames& defined) {
  XmlTreeWalk::preOrder(root, [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element) return Step::Over;
    // The root's own name is not something a reference can point to.
    if (node != root) {
      const std::string name = node.attribute("name").value();
      if (!name.empty()) defined[node.name()].insert(name);
    }
    return Step::Into;
  });
}

// One match among the listed commands is enough, and the value must equal the name exactly. A list
// that holds no command, such as " , ", leaves nothing to search, so no value satisfies it.
bool referenceHolds(const std::string& references, const std::string& value, const DefinedNames& defined) {
  for (const std::string& command : Zorvane3DUtils::splitStringTrimmed(references, ',')) {
    const auto names = defined.find(command);
    if (names != defined.end() && names->second.count(value) > 0) return true;
  }
  return false;
}

// The counter may fall below zero, because some callers add several messages without looking at
// it. Tests on it therefore use <= 0 and not == 0.
void add(std::vector<std::string>& messages, int& remaining, std::string message) {
  messages.push_back(std::move(message));
  --remaining;
}

void checkElement(const pugi::xml_node& element, const std::string& elementName, const pugi::xml_node& command,
                  const std::string& parentName, std::vector<std::string>& messages, int& remaining) {
  const std::string tag = "<" + elementName + ">";
  // Presence alone decides: unimplemented="" counts as well.
  if (command.attribute("unimplemented")) add(messages, remaining, tag + " is not implemented by the engine.");

  // The checks up to the child loop do not look at the counter, so one element can exceed the
  // limit by a few messages.
  const std::string preset = command.attribute("assetLibraryPreset").value();
  if (!preset.empty()) {
    add(messages, remaining,
        tag + " is an Asset Library preset, not a runtime command \u2014 use <" + preset + "> instead.");
  }

  const std::string allowedParents = command.attribute("allowedParents").value();
  // At the top level parentName is empty, and it matches only an empty piece. "Level," thus allows
  // the top level as well as Level, while "Level" alone does not.
  if (!allowedParents.empty() && !listContains(allowedParents, ',', parentName)) {
    const std::string parent = parentName.empty() ? "the document root" : parentName;
    add(messages, remaining,
        tag + " must be nested directly inside one of [" + allowedParents + "], but it is inside <" + parent + ">.");
  }

  const std::string allowedChildren = command.attribute("allowedChildren").value();
  const std::string forbiddenChildren = command.attribute("forbiddenChildren").value();
  if (allowedChildren.empty() && forbiddenChildren.empty()) return;
  for (const pugi::xml_node& child : element.children()) {
    if (remaining <= 0) return;
    if (child.type() != pugi::node_element) continue;
    const std::string childName = child.name();
    // A child gets one message at most, and the list of allowed children goes first. With "Box,
    // Sound" allowed and "Sound,Level" forbidden, Level fails the first list and Sound passes it
    // but fails the second.
    if (!allowedChildren.empty() && !listContains(allowedChildren, ',', childName)) {
      add(messages, remaining, tag + " may only contain [" + allowedChildren + "], not <" + childName + ">.");
    } else if (!forbiddenChildren.empty() && listContains(forbiddenChildren, ',', childName)) {
      add(messages, remaining, tag + " must not contain <" + childName + ">.");
    }
  }
}

// Returns false once the remaining count is used up, which ends the walk.
bool checkAttributes(const pugi::xml_node& element, const std::string& elementName, CodeSchema& schema,
                     const DefinedNames& defined, std::vector<std::string>& messages, int& remaining) {
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    // Reached only if another attribute follows. When the last attribute uses up the counter the
    // result is true, and the walk stops at its next element instead.
    if (remaining <= 0) return false;
    const pugi::xml_node definition = schema.getAttribute(elementName, attribute.name());
    // Attributes the schema does not declare are passed over without a message.
    if (!definition) continue;
    const std::string name = attribute.name();
    const std::string value = attribute.value();
    const std::string references = definition.attribute("referencesCommand").value();
    const std::string prefix = "<" + elementName + "> " + name + "=\"" + value + "\"";
    if (!references.empty() && !value.empty()) {
      if (!referenceHolds(references, value, defined)) {
        add(messages, remaining,
            prefix + " must be the name of a <" + references +
                "> defined in the document, not a file or undefined name. Define a <" + references +
                " name=\"...\" .../> and reference it by that name.");
      }
      // A reference is not compared with a values list, even if the definition has both.
      continue;
    }
    const std::string values = definition.attribute("values").value();
    // The word "dynamic" stands for a list not fixed in the schema, so nothing can be compared.
    if (values.empty() || values == "dynamic" || value.empty()) continue;
    // The pieces of the list are trimmed but the value is not: " green" fails against "red |
    // green|blue".
    if (!listContains(values, '|', value)) {
      add(messages, remaining, prefix + " is not a valid value; allowed: " + values + ".");
    }
  }
  return true;
}

// Pre-order, without recursion: documents come from outside and may nest
// deeper than the stack allows. The root's children count as being inside
// no element. What lies deeper than the schema's nesting limit is reported
// once at the element that crosses it and not checked further, since the
// generator leaves it out.
void collectViolations(const pugi::xml_node& root, CodeSchema& schema, const DefinedNames& defined,
                       std::vector<std::string>& messages, int& remaining) {
  const int maxDepth = schema.getMaxNestingDepth();
  XmlTreeWalk::preOrderWithDepth(root, [&](pugi::xml_node element, int elementDepth) {
    // Comes before everything else, so a limit of 0 or less gives no messages at all.
    if (remaining <= 0) return Step::Stop;
    if (element == root) return Step::Into;
    if (element.type() != pugi::node_element) return Step::Over;
    const std::string elementName = element.name();
    if (!schema.isCommand(elementName)) {
      add(messages, remaining, "Unknown command <" + elementName + "> is not in the schema.");
      // Going over the element leaves out its whole subtree, so an unknown command does not cause
      // follow-up messages about its content.
      return Step::Over;
    }
    if (elementDepth > maxDepth) {
      add(messages, remaining,
          "<" + elementName + "> is nested " + std::to_string(elementDepth) +
              " levels deep; the code schema allows " + std::to_string(maxDepth) + " (maxNestingDepth).");
      return Step::Over;
    }
    const pugi::xml_node parent = element.parent();
    const std::string parentName = parent == root ? std::string() : std::string(parent.name());
    const pugi::xml_node command = schema.getCommand(elementName);
    // isCommand() and getCommand() can disagree: a name may be an engine command without a
    // declaration. Such an element has no rules of its own, but the walk still goes into its
    // children.
    if (command) checkElement(element, elementName, command, parentName, messages, remaining);
    if (!checkAttributes(element, elementName, schema, defined, messages, remaining)) return Step::Stop;
    return Step::Into;
  });
}

}  // namespace

std::vector<std::string> validate(const pugi::xml_node& root, CodeSchema& schema, int limit) {
  DefinedNames defined;
  collectDefinedNames(root, defined);
  std::vector<std::string> messages;
  int remaining = limit;
  collectViolations(root, schema, defined, messages, remaining);
  return messages;
}

// An empty parent means the top level of the document. The child's own rule is tested first, so it
// holds even under a parent the schema does not know.
bool isNestingAllowed(CodeSchema& schema, const std::string& parent, const std::string& child) {
  const pugi::xml_node childCommand = schema.getCommand(child);
  const std::string allowedParents = childCommand.attribute("allowedParents").value();
  if (childCommand && !allowedParents.empty() && !listContains(allowedParents, ',', parent)) return false;
  const pugi::xml_node parentCommand = schema.getCommand(parent);
  // An unknown parent sets no limits. An unknown child, however, still has to pass the parent's
  // lists, so a parent with allowedChildren refuses it.
  if (!parentCommand) return true;
  const std::string allowedChildren = parentCommand.attribute("allowedChildren").value();
  if (!allowedChildren.empty() && !listContains(allowedChildren, ',', child)) return false;
  const std::string forbiddenChildren = parentCommand.attribute("forbiddenChildren").value();
  return forbiddenChildren.empty() || !listContains(forbiddenChildren, ',', child);
}

}  // namespace Zorvane3D::SchemaValidator
