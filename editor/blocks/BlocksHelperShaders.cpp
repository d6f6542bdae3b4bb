// Inserting a shader text once: equal shaders are reused, a taken name is
// replaced by a fresh one together with the shader's references to itself.
#include "editor/blocks/BlockEditHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/storage/XmlParseFailure.h"
#include "utils/storage/XmlTreeWalk.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace Zorvane3D {

namespace {

using XmlTreeWalk::Step;

// Stands for the shader's own name in the normalised text; no name a user
// writes can equal it.
constexpr const char* kSelfPlaceholder = "\x01self";

// An empty handle has an empty name and gives false, so a document without a root element is
// refused too.
bool isShader(pugi::xml_node node) { return std::strcmp(node.name(), "Shader") == 0; }

// The schema decides what a reference is, not the attribute's name or value. Without a schema
// nothing counts as one, so self references are then neither normalised nor rewritten.
bool referencesShader(CodeSchema* schema, pugi::xml_node element, pugi::xml_attribute attribute) {
  if (!schema) return false;
  const pugi::xml_node description = schema->getAttribute(element.name(), attribute.name());
  return description && std::strcmp(description.attribute("referencesCommand").value(), "Shader") == 0;
}

// The elements named `name` in the document, in document order.
std::vector<pugi::xml_node> elementsNamed(pugi::xml_node root, const char* name) {
  std::vector<pugi::xml_node> found;
  XmlTreeWalk::preOrder(root, [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element) return Step::Over;
    if (std::strcmp(node.name(), name) == 0) found.push_back(node);
    // A match is entered as well, so elements nested in one of the same name are found too.
    return Step::Into;
  });
  return found;
}

}  // namespace

// Strips what may differ between two equal shaders: ids, attributes starting with an underscore,
// and the shader's own name. It changes the node it is given, so pass a copy. Two shaders called
// "glow" and "glow2" with the same content come out alike.
void normalizeShaderForHash(pugi::xml_node node, const std::string& shaderName, CodeSchema* schema) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return Step::Over;
    element.remove_attribute("id");
    element.remove_attribute("guidId");
    // Collected first and removed after the loop, because removing an attribute while iterating
    // would invalidate the iterator.
    std::vector<pugi::xml_attribute> dropped;
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (attribute.name()[0] == '_') {
        dropped.push_back(attribute);
      } else if (!shaderName.empty() && shaderName == attribute.value()) {
        const bool ownName = isShader(element) && std::strcmp(attribute.name(), "name") == 0;
        if (ownName || referencesShader(schema, element, attribute)) attribute.set_value(kSelfPlaceholder);
      }
    }
    for (pugi::xml_attribute attribute : dropped) element.remove_attribute(attribute);
    return Step::Into;
  });
}

std::string normalizedShaderText(const pugi::xml_node& shader, CodeSchema* schema) {
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(shader);
  // The name is turned into a std::string before the call, so it stays intact when the walk
  // overwrites the attribute it came from.
  normalizeShaderForHash(copy, copy.attribute("name").value(), schema);
  // Unindented: indentation grows with the square of a deep text's depth.
  std::ostringstream text;
  copy.print(text, "", pugi::format_raw);
  return text.str();
}

// std::hash promises equal results only within one run of the program, so the value must not be
// stored. Different texts may share a hash.
std::uint64_t normalizedShaderHash(const pugi::xml_node& shader, CodeSchema* schema) {
  return std::hash<std::string>{}(normalizedShaderText(shader, schema));
}

// Leaves the shader's own "name" to the caller and changes just the attributes that refer to it.
// `oldName` has to be the name used before the renaming.
void BlocksHelper::rewriteShaderSelfReferences(pugi::xml_node& node, const std::string& oldName,
                                               const std::string& newName) {
  CodeSchema* codeSchema = schema();
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return Step::Over;
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (oldName == attribute.value() && referencesShader(codeSchema, element, attribute)) {
        sourceFiles->setAttribute(element, attribute.name(), newName);
      }
    }
    return Step::Into;
  });
}

// Text that parsed but whose root is no Shader has no error position, so only a failed parse
// reports a place.
std::string BlocksHelper::shaderRefusal(const pugi::xml_parse_result& parsed, const std::string& shaderXml) {
  return parsed ? "Invalid shader XML." : "Invalid shader XML at " + XmlParseFailure::of(parsed, shaderXml).where();
}

// Returns the name the shader goes by in the document, which may differ from the one in the text,
// so callers must use the result. An empty string means that nothing was inserted.
std::string BlocksHelper::insertShaderSubtree(const std::string& shaderXml) {
  pugi::xml_document parsed;
  // Parsing goes into a document of its own, so broken text never reaches the source.
  // parse_default drops comments, and the inserted copy therefore has none.
  const pugi::xml_parse_result result = parsed.load_buffer(shaderXml.data(), shaderXml.size(), pugi::parse_default);
  const pugi::xml_node shader = parsed.document_element();
  if (!result || !isShader(shader)) {
    reportError(shaderRefusal(result, shaderXml));
    return {};
  }
  pugi::xml_document* document = sourceXml();
  if (!document) return {};
  pugi::xml_node root = document->document_element();
  CodeSchema* codeSchema = schema();

  // The hash sorts out most shaders; equal texts decide.
  const std::string text = normalizedShaderText(shader, codeSchema);
  const std::uint64_t hash = std::hash<std::string>{}(text);
  for (pugi::xml_node existing : elementsNamed(root, "Shader")) {
    const std::string existingText = normalizedShaderText(existing, codeSchema);
    if (std::hash<std::string>{}(existingText) != hash || existingText != text) continue;
    // An equal shader without a name cannot be referred to: insert anew.
    if (*existing.attribute("name").value()) return existing.attribute("name").value();
    // Searching on would be pointless. A name leaves the placeholder in the text, so whatever
    // equals an unnamed shader has no name either.
    break;
  }

  // Opened only now, so reusing an existing shader starts no edit group.
  ZrvEditGroup group(sourceFiles);
  pugi::xml_node inserted = sourceFiles->appendCopy(root, shader);
  if (!inserted) return {};
  assignIdsRecursive(inserted);
  const std::string given = inserted.attribute("name").value();
  std::string name = given.empty() ? "shader" : given;
  bool clash = false;
  for (const char* kind : {"Shader", "Material"}) {
    for (pugi::xml_node other : elementsNamed(root, kind)) {
      // The copy is already in the tree and must not clash with itself. A Material holding the
      // name counts as much as a Shader does.
      if (other != inserted && name == other.attribute("name").value()) clash = true;
    }
  }
  if (clash) {
    // Trailing digits are cut before a new number is sought: "glow12" gives "glow", while "42"
    // leaves nothing and falls back to "shader".
    std::string base = name;
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    if (base.empty()) base = "shader";
    const std::string fresh = sourceFiles->getNextAutoName(base);
    sourceFiles->setAttribute(inserted, "name", fresh);
    // `name` still holds the old name here and is replaced only after the references are
    // rewritten.
    rewriteShaderSelfReferences(inserted, name, fresh);
    name = fresh;
  } else if (given != name) {
    // The shader is known by the name reported, so it carries it.
    sourceFiles->setAttribute(inserted, "name", name);
  }

  if (registerXmlNodeCallback) registerXmlNodeCallback(inserted);
  if (ui) ui->addBlock(inserted, root, pugi::xml_node());
  if (runPartialSourceCallback) runPartialSourceCallback(inserted, root);
  return name;
}

}  // namespace Zorvane3D
