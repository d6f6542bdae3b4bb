// The assets document: the reduced copy of a game document that a game
// package carries so the asset loader can fetch assets before the game runs.
#include "engine/document/CodeSchema.h"

#include <cstring>
#include <unordered_set>

namespace Zorvane3D {

namespace {

const char* const kRoot = "Quillmoor3D";

// An element worth keeping on its own: it has content, or an attribute
// besides its id.
bool hasContentBesidesId(const pugi::xml_node& node) {
  if (node.first_child()) return true;
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (std::strcmp(attribute.name(), "id") != 0) return true;
  }
  return false;
}

void copyAttributeIfPresent(const pugi::xml_node& source, pugi::xml_node copy, const char* name) {
  const pugi::xml_attribute attribute = source.attribute(name);
  if (attribute) copy.append_attribute(name).set_value(attribute.value());
}

}  // namespace

pugi::xml_document CodeSchema::generateAssetsXml(const pugi::xml_document& document) {
  pugi::xml_document assets;
  pugi::xml_node root = assets.append_child(kRoot);
  const pugi::xml_node sourceRoot = document.child(kRoot);
  if (sourceRoot.attribute("guidId")) {
    copyAttributeIfPresent(sourceRoot, root, "guidId");
  } else {
    copyAttributeIfPresent(sourceRoot, root, "guid");
  }
  const pugi::xml_node start = sourceRoot ? sourceRoot : document.first_child();
  NodeSet relevant;
  markRelevantNodes(start, relevant);
  buildAssetsTree(start, root, relevant);
  return assets;
}

bool CodeSchema::markRelevantNodes(const pugi::xml_node& node, NodeSet& relevant) {
  bool anyChild = false;
  for (const pugi::xml_node& child : node.children()) {
    anyChild = markRelevantNodes(child, relevant) || anyChild;
  }
  const bool assetNode = node.type() == pugi::node_element && isAssetNode(node.name());
  if (!assetNode && !anyChild) return false;
  relevant.insert(node);
  return true;
}

void CodeSchema::buildAssetsTree(const pugi::xml_node& source, pugi::xml_node target, const NodeSet& relevant) {
  for (const pugi::xml_node& child : source.children()) {
    if (relevant.count(child) == 0 || !hasContentBesidesId(child)) continue;
    pugi::xml_node copy = target.append_child(child.name());
    copyAttributeIfPresent(child, copy, "name");
    copyAttributeIfPresent(child, copy, "id");
    if (isAssetNode(child.name())) copyAssetAttributes(child, copy, child.name());
    buildAssetsTree(child, copy, relevant);
    if (!hasContentBesidesId(copy)) target.remove_child(copy);
  }
}

void CodeSchema::copyAssetAttributes(const pugi::xml_node& source, pugi::xml_node copy,
                                     const std::string& elementName) {
  const NodeList assetAttributes = getAssetsAttributes(elementName);
  std::unordered_set<std::string> allowed;
  for (const pugi::xml_node& attribute : assetAttributes) allowed.insert(attribute.attribute("name").value());
  for (const pugi::xml_node& attribute : getAssetConfigAttributes(elementName)) {
    allowed.insert(attribute.attribute("name").value());
  }

  for (const pugi::xml_attribute& attribute : source.attributes()) {
    const std::string name = attribute.name();
    if (name == "name" || name == "id" || allowed.count(name) == 0) continue;
    copy.append_attribute(attribute.name()).set_value(attribute.value());
  }
  for (const pugi::xml_node& attribute : assetAttributes) {
    const char* name = attribute.attribute("name").value();
    const char* fallback = attribute.attribute("default").value();
    // The copy check keeps a schema that lists an attribute twice from
    // writing it twice, which would make the document malformed.
    if (*name == '\0' || *fallback == '\0' || source.attribute(name) || copy.attribute(name)) continue;
    copy.append_attribute(name).set_value(fallback);
  }
}

}  // namespace Zorvane3D
