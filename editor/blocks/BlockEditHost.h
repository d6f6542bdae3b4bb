#pragma once

namespace pugi {
class xml_node;
}

namespace Zorvane3D {

// What the block edits need of the editor's UI root: the Workflow canvas
// with its block tree, and the properties panel. Either may be absent; each
// call then does nothing (or gives an empty element). The root UI element
// implements it.
class BlockEditHost {
 public:
  virtual ~BlockEditHost() = default;
  // Rebuilds the whole block tree from `root`, the document's root element.
  virtual void reloadBlockTree(pugi::xml_node& root) = 0;
  // Adds the blocks of `node` (already in the document) under the block of
  // `parent`, after the block of `after` (at the end when empty).
  virtual void addBlock(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after) = 0;
  // The element of the tree's root block.
  virtual pugi::xml_node getRootBlockNode() const = 0;
  // The properties panel shows no block.
  virtual void clearAttributesPanel() = 0;
};

}  // namespace Zorvane3D
