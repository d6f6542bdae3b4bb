// The block tree: building from the document, the id map, tree changes,
// selection, and the search and AI-change filters.
#include "editor/blocks/Block.h"

#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlockWorkflowHost.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Zorvane3D {

Block::Ptr Block::mainBlock;
Block::Ptr Block::selectedBlock;
std::unordered_map<int, Block::Ptr> Block::blocksById;
Block::Ptr Block::mouseHoverBlock;
Block::Ptr Block::pressedBlock;
Block::Ptr Block::dragSource;
Block::Ptr Block::dragBlock;
Block::Ptr Block::dragTarget;
BlockDropObservers Block::dragDropDelegate;
std::shared_ptr<ContextMenu> Block::contextMenu;
std::shared_ptr<BlockWorkflowHost> Block::workflow;
std::shared_ptr<const ScriptFaults> Block::scriptFaults;
std::string Block::searchFilter;
bool Block::showOnlyChanges = false;
bool Block::hasAiChanges = false;
bool Block::ancestorMatchesFilter = false;
int Block::insertionLineAlpha = 0;
float Block::lastDragMouseY = -1.0f;
bool Block::hasEnteredFromBelow = false;

namespace {

int liveBlocks = 0;
// The store's structure epoch when the tree was last loaded; none before.
bool treeLoaded = false;
std::uint64_t loadedEpoch = 0;

std::uint64_t currentEpoch() { return ZrvSourceFiles::getInstance()->getStructureEpoch(); }

int readXmlId(const pugi::xml_node& node) {
  const pugi::xml_attribute id = node.attribute("id");
  if (!id || !Zorvane3DUtils::isInteger(id.value(), true)) return -1;
  return id.as_int(-1);
}

bool containsLowered(const char* text, const std::string& loweredFilter) {
  return Zorvane3DUtils::toLower(text).find(loweredFilter) != std::string::npos;
}

void logLine(const std::string& line) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) {
    manager->logMessage(line, Ogre::LML_WARNING);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Visits `start` and its descendants, parents before children, without
// recursion; stops at the first visit that answers true.
template <class Visit>
bool anyInSubtree(const Block& start, Visit visit) {
  std::vector<const Block*> work{&start};
  while (!work.empty()) {
    const Block* block = work.back();
    work.pop_back();
    if (visit(*block)) return true;
    const auto& children = block->getChilds();
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(it->get());
  }
  return false;
}

}  // namespace

Block::Block(const std::string& commandName, const ImVec4& blockColor, pugi::xml_node& node, const Ptr& parentBlock,
             bool isFloating)
    : xmlNode(node), name(commandName), color(blockColor), parent(parentBlock), floating(isFloating) {
  ++liveBlocks;
  inDocumentTree = parentBlock && parentBlock->inDocumentTree;
  detachedCopy = floating || (parentBlock && parentBlock->detachedCopy);
  imguiId = "Block" + Zorvane3DUtils::getNextIdStr();
  xmlId = readXmlId(xmlNode);
  schemaCommand = ScriptParser::getInstance()->getCodeSchema()->getCommand(name);
  if (const pugi::xml_attribute shown = schemaCommand.attribute("showAttributes")) showAttributes = shown.as_bool();
  for (const pugi::xml_node attribute : schemaCommand.children("attribute")) {
    if (attribute.attribute("showOnBlock").as_bool()) attributesOnBlock.insert(attribute.attribute("name").value());
  }
  iconName = schemaCommand.attribute("image").value();
  takesChildBlocks = ScriptParser::getInstance()->takesChildren(name);
  // A block built for an element takes the place of the one built for it
  // before, once it is initialised.
  if (ownsIdEntry()) {
    if (auto found = blocksById.find(xmlId); found != blocksById.end()) {
      // Released after the erase: the old block's end reaches the map.
      const Ptr replaced = std::move(found->second);
      blocksById.erase(found);
    }
  }
  size = getDefaultSize();
}

Block::~Block() {
  clear();
  --liveBlocks;
}

void Block::init() {
  selfRef = shared_from_this();
  if (parent.expired() && !floating && !mainBlock) {
    mainBlock = shared_from_this();
    isMainBlock = true;
    inDocumentTree = true;
    blocksById.reserve(1000);
  }
  isCollapse = canReadElement() && xmlNode.attribute("isCollapse").as_bool(false);
  if (ownsIdEntry()) {
    // The replaced block is released after the entry names this one.
    Ptr replaced = shared_from_this();
    blocksById[xmlId].swap(replaced);
  }
}

void Block::loadXml(pugi::xml_node& node) {
  xmlNode = node;
  if (!isMainBlock) {
    if (!hasAiChanges && aiChangeBorderType() != 0) hasAiChanges = true;
    buildChildBlocks();
    return;
  }
  // The new blocks start at the sizes their elements' blocks were last
  // drawn at: the first frame lays the tree out as the last one did, so
  // the region neither shrinks under its scroll position nor moves what
  // the user is looking at (an undo, a redo, a stop reload the tree).
  std::unordered_map<int, ImVec2> measured;
  measured.reserve(blocksById.size());
  for (const auto& [id, block] : blocksById) {
    if (block && block.get() != this) measured.emplace(id, block->size);
  }
  const ImVec2 ownSize = size;
  clear();
  hasAiChanges = false;
  noteDocumentStructure();
  // The root element may be another one now: the map names this block
  // under its id.
  xmlId = readXmlId(xmlNode);
  if (xmlId != -1) {
    Ptr replaced = selfRef.lock();
    blocksById[xmlId].swap(replaced);
  }
  buildChildBlocks();
  size = ownSize;
  for (const auto& [id, block] : blocksById) {
    if (const auto found = measured.find(id); found != measured.end() && block.get() != this) {
      block->size = found->second;
    }
  }
}

void Block::buildChildBlocks() {
  const int maxDepth = ScriptParser::getInstance()->getCodeSchema()->getMaxNestingDepth();
  int ownDepth = 0;
  for (Ptr up = parent.lock(); up; up = up->parent.lock()) ++ownDepth;
  bool cut = false;
  std::vector<std::pair<Block*, int>> work{{this, ownDepth}};
  while (!work.empty()) {
    auto [block, depth] = work.back();
    work.pop_back();
    if (!block->xmlNode.first_child()) continue;
    if (depth >= maxDepth) {
      cut = cut || block->xmlNode.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
      continue;
    }
    const std::size_t firstNew = block->childs.size();
    for (pugi::xml_node childNode : block->xmlNode.children()) {
      if (childNode.type() == pugi::node_element) block->appendChildFor(childNode);
    }
    // Reversed, so the stack hands the children out in document order.
    for (std::size_t i = block->childs.size(); i > firstNew; --i) work.emplace_back(block->childs[i - 1].get(), depth + 1);
  }
  if (cut) {
    logLine("Block tree: elements nested more than " + std::to_string(maxDepth) +
            " levels deep (the code schema's maxNestingDepth) get no block");
  }
}

void Block::appendChildFor(pugi::xml_node childNode) {
  const std::string childName = childNode.name();
  auto child = std::make_shared<Block>(childName, getBlockColor(childName), childNode, selfRef.lock(), false);
  child->init();
  childs.push_back(child);
  if (!hasAiChanges && child->aiChangeBorderType() != 0) hasAiChanges = true;
}

void Block::clear() {
  if (ownsIdEntry()) {
    // Only an entry naming this block goes: an old block that dies late (a
    // former selection after a reload) must not remove its successor's. The
    // entry is moved out first, so a block it releases dies after the erase.
    if (auto found = blocksById.find(xmlId); found != blocksById.end() && found->second.get() == this) {
      const Ptr self = std::move(found->second);
      blocksById.erase(found);
    }
  }
  size = getDefaultSize();
  // Depth first, without recursion: each block empties its own list after
  // its children were cleared.
  std::vector<std::pair<Block*, bool>> work;
  for (const Ptr& child : childs) work.emplace_back(child.get(), false);
  while (!work.empty()) {
    auto& [block, expanded] = work.back();
    if (!expanded) {
      expanded = true;
      Block* current = block;
      if (current->ownsIdEntry()) {
        if (auto found = blocksById.find(current->xmlId); found != blocksById.end() && found->second.get() == current) {
          const Ptr self = std::move(found->second);
          blocksById.erase(found);
        }
      }
      current->size = getDefaultSize();
      for (const Ptr& child : current->childs) work.emplace_back(child.get(), false);
      continue;
    }
    Block* done = block;
    work.pop_back();
    // Its children are cleared and hold no grandchildren, so releasing them
    // recurses no further.
    done->childs.clear();
  }
  childs.clear();
}

Block::Ptr Block::getBlockById(int id) {
  const auto found = blocksById.find(id);
  return found == blocksById.end() ? nullptr : found->second;
}

ZrvBase3D* Block::get3DModel() const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (xmlId == -1 || !engine) return nullptr;
  return engine->getObjByXmlId(xmlId);
}

ZrvBase2D* Block::get2DModel() const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (xmlId == -1 || !engine) return nullptr;
  return engine->get2DObjectByXmlId(xmlId);
}

int Block::getNextId() { return ZrvSourceFiles::getInstance()->takeNewId(); }

std::string Block::getNextIdStr() { return Zorvane3DUtils::getNextIdStr(); }

void Block::setContextMenu(std::shared_ptr<ContextMenu> menu) { contextMenu = std::move(menu); }

bool Block::addChildBlock(const Ptr& child, int index, bool skipXml) {
  if (!child || isChildOf(child)) return false;
  if (index < 0 || index > static_cast<int>(childs.size())) return false;
  if (const Ptr oldParent = child->parent.lock()) {
    int oldPosition = -1;
    if (oldParent.get() == this) {
      const auto found = std::find(childs.begin(), childs.end(), child);
      if (found != childs.end()) oldPosition = static_cast<int>(found - childs.begin());
    }
    oldParent->removeChildBlock(child);
    if (oldParent.get() == this && oldPosition != -1 && oldPosition < index) --index;
  }
  const int position = std::min(index, static_cast<int>(childs.size()));
  childs.insert(childs.begin() + position, child);
  child->parent = selfRef.lock();
  if (!skipXml && canReadElement()) insertNodeAtIndex(child->xmlNode, position);
  if (mainBlock) mainBlock->recalcSize();
  return true;
}

bool Block::removeChildBlock(const Ptr& child) {
  if (childs.empty()) return false;
  if (const auto found = std::find(childs.begin(), childs.end(), child); found != childs.end()) {
    childs.erase(found);
    return true;
  }
  // Searched without recursion, depth first.
  std::vector<Block*> work;
  for (auto it = childs.rbegin(); it != childs.rend(); ++it) work.push_back(it->get());
  while (!work.empty()) {
    Block* block = work.back();
    work.pop_back();
    if (const auto found = std::find(block->childs.begin(), block->childs.end(), child); found != block->childs.end()) {
      block->childs.erase(found);
      return true;
    }
    for (auto it = block->childs.rbegin(); it != block->childs.rend(); ++it) work.push_back(it->get());
  }
  return false;
}

bool Block::removeFromParent() {
  const Ptr up = parent.lock();
  if (!up) return false;
  return up->removeChildBlock(selfRef.lock());
}

bool Block::isChildOf(const Ptr& other) const {
  for (Ptr up = parent.lock(); up; up = up->parent.lock()) {
    if (up == other) return true;
  }
  return false;
}

void Block::insertNodeAtIndex(pugi::xml_node& node, int index) {
  const std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  if (index == 0) {
    store->prependMove(xmlNode, node);
    return;
  }
  // Positions are those of the child blocks: elements only, and not the
  // moved element itself, which may still sit earlier under this element.
  pugi::xml_node anchor;
  int position = 0;
  for (pugi::xml_node child : xmlNode.children()) {
    if (child.type() != pugi::node_element || child == node) continue;
    if (position++ == index - 1) {
      anchor = child;
      break;
    }
  }
  if (!anchor) {
    store->appendMove(xmlNode, node);
  } else {
    store->insertMoveAfter(xmlNode, node, anchor);
  }
}

void Block::expandAncestors() {
  for (Ptr up = parent.lock(); up; up = up->parent.lock()) up->isCollapse = false;
}

void Block::recalcSize() {
  // Only widths stick from frame to frame; heights are measured each time a
  // block is drawn, and those of blocks out of view must stay, or the tree
  // would shrink above what the user is looking at.
  const float defaultWidth = getDefaultSize().x;
  std::vector<Block*> work{this};
  while (!work.empty()) {
    Block* block = work.back();
    work.pop_back();
    block->size.x = defaultWidth;
    for (const Ptr& child : block->childs) work.push_back(child.get());
  }
}

void Block::selectBlock() {
  if (selectedBlock.get() == this) return;
  clickSelect();
}

void Block::clickSelect() {
  selectedBlock = selfRef.lock();
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  if (xmlId == -1 || floating || isMainBlock || !engine) return;
  engine->fireEvents(ZrvEventEnum::BlockSelected,
                     std::make_shared<ZrvBlockSelectedEvent>(ZrvEventEnum::BlockSelected, xmlId));
}

int Block::aiChangeBorderType() const {
  if (!canReadElement()) return 0;
  const std::string mark = xmlNode.attribute("_aiChange").value();
  if (mark == "added") return 2;
  if (mark == "updated") return 3;
  return 0;
}

bool Block::matchesChangeFilter() const { return aiChangeBorderType() != 0; }

bool Block::matchesChangeFilterRecursive() const {
  return anyInSubtree(*this, [](const Block& block) { return block.matchesChangeFilter(); });
}

bool Block::matchesSearchFilter() const {
  if (searchFilter.empty()) return false;
  const std::string filter = Zorvane3DUtils::toLower(searchFilter);
  if (containsLowered(name.c_str(), filter)) return true;
  if (!canReadElement()) return false;
  for (const pugi::xml_attribute attribute : xmlNode.attributes()) {
    if (containsLowered(attribute.name(), filter) || containsLowered(attribute.value(), filter)) return true;
  }
  return false;
}

bool Block::matchesSearchFilterRecursive() const {
  return anyInSubtree(*this, [](const Block& block) { return block.matchesSearchFilter(); });
}

bool Block::isDraggingBlock() { return static_cast<bool>(dragBlock); }

bool Block::isTreeCurrent() { return treeLoaded && loadedEpoch == currentEpoch(); }

void Block::noteDocumentStructure() {
  treeLoaded = true;
  loadedEpoch = currentEpoch();
}

int Block::getLiveBlockCount() { return liveBlocks; }

void Block::resetClassState() {
  // Moved out first: the blocks these release may reach the statics as they
  // die.
  const Ptr main = std::move(mainBlock);
  const Ptr selected = std::move(selectedBlock);
  const Ptr hover = std::move(mouseHoverBlock);
  const Ptr pressed = std::move(pressedBlock);
  const Ptr source = std::move(dragSource);
  const Ptr dragged = std::move(dragBlock);
  const Ptr target = std::move(dragTarget);
  const auto byId = std::move(blocksById);
  mainBlock.reset();
  selectedBlock.reset();
  mouseHoverBlock.reset();
  pressedBlock.reset();
  dragSource.reset();
  dragBlock.reset();
  dragTarget.reset();
  blocksById.clear();
  dragDropDelegate = BlockDropObservers();
  contextMenu.reset();
  workflow.reset();
  scriptFaults.reset();
  searchFilter.clear();
  showOnlyChanges = false;
  hasAiChanges = false;
  ancestorMatchesFilter = false;
  insertionLineAlpha = 0;
  lastDragMouseY = -1.0f;
  hasEnteredFromBelow = false;
  BlockTemplate::draggedTemplate = nullptr;
  treeLoaded = false;
}

}  // namespace Zorvane3D
