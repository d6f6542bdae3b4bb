// The queries of the block edits (parents, model categories, free placement,
// offsets by direction, colour text) and the numbering of a new subtree.
#include "editor/blocks/BlocksHelper.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlockEditHost.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ScriptParser.h"

#include <OgreVector.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <ios>
#include <locale>
#include <sstream>

namespace Zorvane3D {

ImVec4 BlocksHelper::hexColorToImVec4(const std::string& hex, const ImVec4& fallback) {
  if (hex.empty()) return fallback;
  std::istringstream stream(hex);
  // The classic locale keeps digit grouping from a user's locale out of the parse, so the same
  // text gives the same colour on every machine.
  stream.imbue(std::locale::classic());
  std::int32_t value = 0;
  if (!(stream >> std::hex >> value)) return fallback;
  // "FF8000" reads as 0xFF8000: shift 16 leaves 255 (red 1.0), shift 8 leaves 128 (green about
  // 0.502) and shift 0 leaves 0 (blue 0.0).
  const auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 255) / 255.0f; };
  return ImVec4(channel(16), channel(8), channel(0), 1.0f);
}

CodeSchema* BlocksHelper::schema() const { return scriptParser ? scriptParser->getCodeSchema().get() : nullptr; }

pugi::xml_document* BlocksHelper::sourceXml() const {
  // Every edit goes through the store: without it there is nothing to edit.
  if (!sourceFiles || !getSourceXmlCallback) return nullptr;
  pugi::xml_document* document = getSourceXmlCallback();
  // A document without a root element counts as no document, so callers can use
  // `document_element()` without testing it again.
  return document && document->document_element() ? document : nullptr;
}

pugi::xml_node BlocksHelper::elementOf(const std::shared_ptr<Block>& block) {
  if (!block || !Block::isTreeCurrent()) return {};
  return block->getXmlNode();
}

pugi::xml_node BlocksHelper::rootBlockNode() const {
  if (!ui || !Block::isTreeCurrent()) return {};
  return ui->getRootBlockNode();
}

void BlocksHelper::reportError(const std::string& message) const {
  if (showErrorCallback) showErrorCallback(message);
}

pugi::xml_node BlocksHelper::getParentNodeForAddObject(bool useSelected) {
  pugi::xml_document* document = sourceXml();
  if (!document) return {};
  if (useSelected && getSelectedObjectCallback) {
    // The callback hands over a bare `void*`, so it must have been made from a `ZrvBase3D*`; the
    // cast checks nothing. A selected object without an element falls through to the level search
    // below.
    if (auto* object = static_cast<ZrvBase3D*>(getSelectedObjectCallback())) {
      if (pugi::xml_node node = object->getXmlNode()) return node;
    }
  }
  pugi::xml_node root = document->document_element();
  const std::string level = getCurLevelCallback ? getCurLevelCallback() : std::string();
  if (!level.empty()) {
    // Only direct children of the root are compared and the first match wins. A level name that
    // matches none of them ends at the root.
    for (pugi::xml_node child : root.children("Level")) {
      if (level == child.attribute("name").value()) return child;
    }
  }
  return root;
}

pugi::xml_node BlocksHelper::holderFor(pugi::xml_node parent, const std::string& child) {
  const ScriptParser* parser = ScriptParser::getInstance();
  if (!parent || !parser) return parent;
  // Climbs one step at most. The root's parent is the document node, which is no element, so the
  // root stays itself and is judged by `mayHold` below.
  if (!parser->takesChildren(parent.name()) && parent.parent().type() == pugi::node_element) parent = parent.parent();
  return parser->mayHold(parent.name(), child) ? parent : pugi::xml_node();
}

void BlocksHelper::assignIdsRecursive(pugi::xml_node& node) {
  if (sourceFiles) sourceFiles->assignNewIds(node);
}

// With size (10, 20, 0), "Up" gives (0, -20, 0) on the screen and (0, 20, 0) in the scene. Words
// not listed here, and "Forward" or "Backward" on the screen, give no offset.
Ogre::Vector3 BlocksHelper::getPositionOffset(const std::string& direction, bool is3D, const Ogre::Vector3& size) {
  if (direction == "Left") return {-size.x, 0, 0};
  if (direction == "Right") return {size.x, 0, 0};
  // On the screen y grows downwards.
  if (direction == "Up") return {0, is3D ? size.y : -size.y, 0};
  if (direction == "Down") return {0, is3D ? -size.y : size.y, 0};
  if (is3D && direction == "Forward") return {0, 0, -size.z};
  if (is3D && direction == "Backward") return {0, 0, size.z};
  return Ogre::Vector3::ZERO;
}

bool BlocksHelper::is3DModelCategory(const std::string& category) {
  // A light therefore passes `is3DModelBlock` too; `performCopyOperation` asks separately for a
  // mesh entity before it chains copies.
  return category == "3D Models" || category == "Light";
}

bool BlocksHelper::is2DModelCategory(const std::string& category) { return category == "2D Models"; }

bool BlocksHelper::is3DModelBlock(pugi::xml_node node) const {
  CodeSchema* codeSchema = schema();
  if (!node || !codeSchema) return false;
  const pugi::xml_node command = codeSchema->getCommand(node.name());
  return command && is3DModelCategory(command.attribute("category").value());
}

bool BlocksHelper::is2DModelBlock(pugi::xml_node node) const {
  CodeSchema* codeSchema = schema();
  if (!node || !codeSchema) return false;
  const pugi::xml_node command = codeSchema->getCommand(node.name());
  return command && is2DModelCategory(command.attribute("category").value());
}

bool BlocksHelper::isFreeBlockPosition(pugi::xml_node node) const {
  // The test of `node` itself matters: `rootBlockNode` is empty for an outdated tree, and two
  // empty nodes compare equal. The root is answered before the schema is needed.
  if (node && node == rootBlockNode()) return true;
  CodeSchema* codeSchema = schema();
  if (!node || !codeSchema) return false;
  const pugi::xml_node command = codeSchema->getCommand(node.name());
  return command && command.attribute("freeChildPosition").as_bool(false);
}

}  // namespace Zorvane3D
