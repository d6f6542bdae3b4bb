// The assets document: the reduced copy of a game document that a game
// package carries so the asset loader can fetch assets before the game runs.
#include "engine/document/CodeSchema.h"

#include "utils/storage/XmlTreeWalk.h"

#include <cstring>
#include <vector>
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

void CodeSchema::markRelevantNodes(const pugi::xml_node& start, NodeSet& relevant) {
  // Post-order: a node is relevant when it holds assets itself or any of
  // its children is.
  XmlTreeWalk::postOrder(start, [&](pugi::xml_node node) {
    bool anyChild = false;
    for (const pugi::xml_node& child : node.children()) {
      if (relevant.count(child)) {
        anyChild = true;
        break;
      }
    }
    if (anyChild || (node.type() == pugi::node_element && isAssetNode(node.name()))) relevant.insert(node);
  });
}

void CodeSchema::buildAssetsTree(const pugi::xml_node& source, pugi::xml_node target, const NodeSet& relevant) {
  // Iterative: documents may nest deeper than the stack allows. Each frame
  // is a copied element whose source children are being walked; a copy left
  // with nothing besides its id is dropped when its frame ends.
  struct Frame {
    pugi::xml_node source;
    pugi::xml_node copy;
    pugi::xml_node next;
  };
  std::vector<Frame> frames{{source, target, source.first_child()}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const pugi::xml_node child = frame.next;
    if (!child) {
      const Frame done = frame;
      frames.pop_back();
      if (!frames.empty() && !hasContentBesidesId(done.copy)) frames.back().copy.remove_child(done.copy);
      continue;
    }
    frame.next = child.next_sibling();
    if (relevant.count(child) == 0 || !hasContentBesidesId(child)) continue;
    pugi::xml_node copy = frame.copy.append_child(child.name());
    copyAttributeIfPresent(child, copy, "name");
    copyAttributeIfPresent(child, copy, "id");
    if (isAssetNode(child.name())) copyAssetAttributes(child, copy, child.name());
    frames.push_back({child, copy, child.first_child()});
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
