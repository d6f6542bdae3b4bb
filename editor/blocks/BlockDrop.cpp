// Drops: a block moved to its new parent, and a palette command created in
// the tree or on the 3D view with its defaults and template, given its
// block, and made live in the running scene.
#include "editor/blocks/Block.h"

#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr int kAssetRetries = 3;

}  // namespace

// A palette drag wins over a block drag, and a block drag needs both ends. The drag state is reset
// even when the drop was refused, so nothing carries over into the next drag.
void Block::onDragDrop() {
  if (BlockTemplate::draggedTemplate) {
    addBlockFromPalette();
  } else if (dragSource && dragTarget) {
    reparentWorkflowBlock();
  }
  resetDragState();
}

void Block::reparentWorkflowBlock() {
  if (!canDrop()) return;
  // Held here: an observer or the move may clear the statics.
  const Ptr source = dragSource;
  const Ptr target = dragTarget;
  // Observers hear of a move before it happens, while the source still has its old parent; a
  // palette drop is announced after the insertion. The index is taken afterwards, so it fits the
  // children as the observers leave them.
  dragDropDelegate.notify(source, target);
  const int index = target->getChildIndexByYPos(ImGui::GetIO().MousePos.y);
  target->addChildBlock(source, index, false);
}

// Gives three outcomes: over the canvas, the hovered block or else this one; over a palette or the
// mobile list, null, which cancels the drop; anywhere else, a scene drop into the first direct
// child named Level, or into this block if there is none. sceneDrop is set on each path.
Block::Ptr Block::resolveDropTarget(bool& sceneDrop) {
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool overWorkflow = isMouseOverWorkflowArea(mouse);
  if (overWorkflow || isPointInWindow("BlocksPalette", mouse) || isPointInWindow("BlocksPaletteMobile", mouse) ||
      isPointInWindow("BlocksListMobile", mouse)) {
    sceneDrop = false;
    if (!overWorkflow) return nullptr;
    return dragTarget ? dragTarget : selfRef.lock();
  }
  sceneDrop = true;
  for (const Ptr& child : childs) {
    if (child->name == "Level") return child;
  }
  return selfRef.lock();
}

void Block::addBlockFromPalette() {
  BlockTemplate* dragged = BlockTemplate::draggedTemplate;
  bool sceneDrop = false;
  const Ptr target = resolveDropTarget(sceneDrop);
  const std::string command = dragged->getCommandName();
  // All refusals come before the first write, so a rejected drop leaves the document untouched.
  // The target is tested for null before it is used.
  if (!target || !target->canReadElement() || !ScriptParser::getInstance()->mayHold(target->name, command)) {
    BlockTemplate::draggedTemplate = nullptr;
    return;
  }
  // One undo step for the element, its defaults, template and names.
  pugi::xml_node node;
  int index = 0;
  std::optional<float> surfaceY;
  {
    const ZrvEditGroup group(ZrvSourceFiles::getInstance());
    // The element is first appended as the last child in both cases. A scene drop leaves it there,
    // as its index equals the child count; a tree drop takes its index from the mouse and the
    // element is moved later.
    if (sceneDrop) {
      index = static_cast<int>(target->childs.size());
      node = createDroppedNode(target, command);
      surfaceY = applySceneDropPosition(node);
    } else {
      index = target->getChildIndexByYPos(ImGui::GetIO().MousePos.y);
      node = createDroppedNode(target, command);
    }
    if (!node) {
      BlockTemplate::draggedTemplate = nullptr;
      return;
    }
    // The block is built once the defaults and template children are in the element, so that
    // loadXml can make blocks for those children too.
    auto block = std::make_shared<Block>(command, dragged->getColor(), node, target, false);
    block->init();
    if (node.first_child()) block->loadXml(node);
    insertDroppedBlock(target, block, node, index);
    dragDropDelegate.notify(block, target);
    // Inside the undo step: resting it on the surface moves it once more.
    renderDroppedBlockLive(node, target, command);
    if (surfaceY) restOnSurface(node, *surfaceY);
  }
  // Cleared only now because applySceneDropPosition reads the dragged template, as do the name and
  // colour above.
  BlockTemplate::draggedTemplate = nullptr;
}

// Appends the element and fills it in a fixed order: defaults, template children, id, GUID, name,
// registration. The id comes after the defaults, so it replaces any id among them, and before
// registration, which looks the element up by it. An empty node means the append failed.
pugi::xml_node Block::createDroppedNode(const Ptr& target, const std::string& command) {
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  pugi::xml_node parentNode = target->xmlNode;
  pugi::xml_node node = store->appendChild(parentNode, command.c_str());
  if (!node) return node;
  const CommandAttributeInfo info = schema.getCommandAttributeInfo(command);
  for (const auto& [attributeName, value] : BlockDefaultsTemplate::startingAttributes(schema.getCommand(command))) {
    store->setAttribute(node, attributeName.c_str(), value);
  }
  if (const pugi::xml_node templateRoot = BlockDefaultsTemplate::getTemplateRoot(command)) {
    for (const pugi::xml_node child : templateRoot.children()) {
      // Comments and text in the template are not copied, only elements.
      if (child.type() != pugi::node_element) continue;
      // The copy renews the GUIDs; the template's ids are replaced.
      pugi::xml_node copy = store->appendCopy(node, child);
      if (copy) registerSubtreeIds(copy);
    }
  }
  store->setAttribute(node, "id", getNextId());
  store->updateNodeGuid(node, false);
  if (info.hasAutoName) {
    // The base is the default name if there is one, otherwise the command in lower case: "Cube"
    // gives "cube", from which the store makes the next name.
    std::string base = node.attribute("name").value();
    if (base.empty()) base = Zorvane3DUtils::toLower(command);
    store->setAttribute(node, "name", store->getNextAutoName(base));
  }
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
    engine->registerXmlNode(node);
  } else {
    store->getSourceNodeListByIdMap()[node.attribute("id").as_int()] = node;
  }
  return node;
}

void Block::registerSubtreeIds(pugi::xml_node& node) { ZrvSourceFiles::getInstance()->assignNewIds(node); }

// Keeps the child blocks and the child elements in the same order. The element must already be the
// last child of the target: with five children and index 2 the block goes in third and the element
// is moved to match, while with index 5 only the block is added.
void Block::insertDroppedBlock(const Ptr& target, const Ptr& newBlock, pugi::xml_node& node, int index) {
  if (index < static_cast<int>(target->childs.size())) {
    target->childs.insert(target->childs.begin() + index, newBlock);
    target->insertNodeAtIndex(node, index);
  } else {
    target->childs.push_back(newBlock);
  }
  // A collapsed target is opened, in the block and in the document, so that the new child can be
  // seen.
  if (target->isCollapse) {
    target->isCollapse = false;
    ZrvSourceFiles::getInstance()->setAttribute(target->xmlNode, "isCollapse", false);
  }
}

// Writes the point under the mouse as the element's position and returns its height for
// restOnSurface. Without an engine, or for a command outside the 3D model categories, it writes
// nothing and returns nothing.
std::optional<float> Block::applySceneDropPosition(pugi::xml_node& node) {
  const BlockTemplate* dragged = BlockTemplate::draggedTemplate;
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!dragged || !engine || !BlocksHelper::is3DModelCategory(dragged->getCategory())) return std::nullopt;
  const Ogre::Vector3 point = engine->dropPointUnder(ImGui::GetIO().MousePos);
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  store->setAttribute(node, "x", point.x);
  store->setAttribute(node, "y", point.y);
  store->setAttribute(node, "z", point.z);
  return point.y;
}

void Block::restOnSurface(pugi::xml_node& node, float surfaceY) {
  // Its origin stands on the surface: lift it by what lies below the
  // origin, once the scene holds it (an object with assets to load is
  // placed by its origin).
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  ZrvBase3D* object = engine ? engine->getObjByXmlId(node.attribute("id").as_int(-1)) : nullptr;
  Ogre::SceneNode* sceneNode = object ? object->getNode() : nullptr;
  // Without a scene object the element keeps the position it was dropped at.
  if (!sceneNode) return;
  // Brings the node's transform and world bounds up to date now; they would otherwise wait for the
  // next scene update.
  sceneNode->_update(true, false);
  const Ogre::AxisAlignedBox& bounds = sceneNode->_getWorldAABB();
  // An empty or infinite box has no usable minimum.
  if (!bounds.isFinite()) return;
  // With the surface at 1.5 and a box 2 high centred on its origin, the lowest point is 0.5, the
  // lift 1.0 and the new y 2.5.
  const float lift = surfaceY - bounds.getMinimum().y;
  if (!std::isfinite(lift) || std::abs(lift) < 1e-3f) return;
  const float y = object->getY() + lift;
  // The scene object and the document both get the new height, so a later reload puts the object
  // in the same place.
  object->setY(y);
  ZrvSourceFiles::getInstance()->setAttribute(node, "y", y);
}

// Runs just the new element in the scene: at once when it needs no assets, otherwise from the
// loader's callback.
void Block::renderDroppedBlockLive(pugi::xml_node& node, const Ptr& target, const std::string& command) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (!engine || !engine->shouldRunPartialSource(command, node)) return;
  pugi::xml_node targetNode = target->xmlNode;
  const std::shared_ptr<AssetLoader> loader = engine->getAssetLoader();
  std::vector<std::string> urls;
  if (!loader || !loader->HasAssets(node, urls)) {
    engine->runPartialSource(node, targetNode);
    return;
  }
  // The load finishes later: an undo or a delete meanwhile may free either
  // element, so both are found again then, and nothing runs without them.
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  const ZrvElementRef element(store, node);
  const ZrvElementRef parentElement(store, targetNode);
  loader->LoadNodeAssets(
      node, engine->getSourceVersion(),
      [element, parentElement] {
        pugi::xml_node loaded = element.resolve();
        const pugi::xml_node self = parentElement.resolve();
        Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
        if (!loaded || !self || !current) return;
        current->runPartialSource(loaded, self);
      },
      kAssetRetries);
}

}  // namespace Zorvane3D
