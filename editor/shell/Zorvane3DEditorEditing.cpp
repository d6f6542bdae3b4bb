// Copy and paste, the context menu's commands, new command elements and
// block selection.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/Workflow.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"

#include <OgreSceneNode.h>

namespace Zorvane3D {

namespace {

constexpr std::size_t kDuplicatePrefixLength = 10;  // "Duplicate:"

bool isDuplicateCommand(const std::string& command) { return command.rfind("Duplicate:", 0) == 0; }

}  // namespace

void Zorvane3DEditor::editorCopy(bool fromScene) {
  if (!fromScene) {
    if (!allUI) return;
    // Behind the Scene tab the view still holds what it showed last: the
    // document is what the Source tab would show now.
    DefaultClip clip;
    ClipboardUtils(&clip).setClipboard(isSourceInFront() ? allUI->sourceEditor->getText()
                                                         : getSourceXmlString(false, true));
    return;
  }
  copiedNode = pugi::xml_node();
  ZrvBase3D* selected = shownObject();
  if (!selected) {
    showErrorMessage("No object selected");
    return;
  }
  const pugi::xml_node element = selected->getXmlNode();
  if (!element) {
    showErrorMessage("No node found for the selected object");
    return;
  }
  // A tree copy rather than a round trip through text: the same content,
  // in time linear in its size however deep it nests.
  copyBuffer.reset();
  const pugi::xml_node copy = copyBuffer.append_copy(element);
  if (!copy) {
    showErrorMessage("Failed to copy the object");
    return;
  }
  copiedNode = copyBuffer.first_child();
  clearSelectedObjects();
}

void Zorvane3DEditor::editorPaste(bool fromScene, bool intoSelected, ImVec2 screenPos) {
  if (!fromScene) {
    // The pasted text shows: a Source tab behind the Scene tab would take
    // the document over it when it came forward.
    if (!allUI || !allUI->tabs->selectTab("Source")) return;
    // As the tab's own paste button: an empty or too long text pastes
    // nothing, and Edit > Undo takes a paste back.
    DefaultClip clip;
    allUI->sourceEditor->paste(ClipboardUtils(&clip).getClipboard());
    return;
  }
  if (!copiedNode) {
    showErrorMessage("No copied node");
    return;
  }
  ZrvEditGroup group(sourceFiles);
  pugi::xml_node parent = BlocksHelper::holderFor(getParentNodeForAddObject(intoSelected), copiedNode.name());
  pugi::xml_node pasted = parent && sourceFiles ? sourceFiles->appendCopy(parent, copiedNode) : pugi::xml_node();
  if (!pasted) {
    showErrorMessage("Failed to paste the node");
    return;
  }
  assignFreshIdsRecursive(pasted);
  const Ogre::Vector3 position = intoSelected ? Ogre::Vector3::ZERO : convert2DTo3D(screenPos);
  sourceFiles->setAttribute(pasted, "x", position.x);
  sourceFiles->setAttribute(pasted, "y", position.y);
  sourceFiles->setAttribute(pasted, "z", position.z);
  registerXmlNode(pasted);
  if (allUI) allUI->workflow->addBlock(pasted, parent, pugi::xml_node());
  runPartialSource(pasted, parent);
}

void Zorvane3DEditor::onContextMenuClick(const std::string& command, ImVec2 screenPos, pugi::xml_node target) {
  if (!allUI) return;
  const ContextMenu& menu = *allUI->contextMenu;
  if (menu.getMode() == 1) {
    const std::shared_ptr<Block> block = menu.getTargetBlock();
    if (command == "Add") {
      onBlockAdd(block, target);
    } else if (isDuplicateCommand(command)) {
      onBlockDuplicate(block, command.substr(kDuplicatePrefixLength));
    } else if (command == "SaveAsShader") {
      showSaveShaderDialog(block);
    } else if (command == "Delete") {
      onBlockDelete(block);
    }
    return;
  }
  if (command == "Add" || command == "Add Child") {
    addObject(target, screenPos, command == "Add Child");
  } else if (command == "Copy") {
    editorCopy(true);
  } else if (command == "Paste" || command == "Paste Child") {
    editorPaste(true, command == "Paste Child", screenPos);
  } else if (isDuplicateCommand(command)) {
    ZrvBase3D* selected = shownObject();
    if (const std::shared_ptr<Block> block = selected ? allUI->workflow->getBlockById(selected->getXmlId()) : nullptr) {
      onBlockDuplicate(block, command.substr(kDuplicatePrefixLength));
    }
  } else if (command == "Delete") {
    if (ZrvBase3D* selected = shownObject()) deleteObject(selected->getXmlNode());
  }
}

ZrvBase3D* Zorvane3DEditor::shownObject() const { return gizmo ? gizmo->getAttachedObj() : nullptr; }

void Zorvane3DEditor::onSceneMenuOpened(ImVec2 point) {
  if (!isRunning()) showObjectAt(point);
  updateSceneContextMenuFlags();
}

void Zorvane3DEditor::showObjectAt(ImVec2 point) {
  // A right-click's own selection, left from an earlier one, would be what
  // the menu acts on while the outline and the panel show another object.
  clearSelectedObjects();
  if (!gizmo) return;
  const int x = static_cast<int>(point.x);
  const int y = static_cast<int>(point.y);
  // On the gizmo's handles, a 2D object or empty space the object shown
  // stays; an object right-clicked becomes it, as a click would make it.
  if (gizmo->isAnyGizmoUnderScreenPoint(x, y)) return;
  if (gizmo2D && gizmo2D->isCapturingScreenPoint(point.x, point.y)) return;
  // The object shown, or one inside it, right-clicked: it stays, whichever
  // object of its family a click would pick.
  ZrvBase3D* shown = shownObject();
  if (shown && isEntityUnderScreenPoint(x, y, shown, SceneObject, true, 1, true)) return;
  const std::vector<std::string> names = getEntitiesUnderScreenPoint(x, y, SceneObject, true, 0, true);
  if (ZrvBase3D* object = names.empty() ? nullptr : getModelByEntityName(names.front())) {
    gizmo->attachClicked(object, gizmo->getPickMode());
  }
}

void Zorvane3DEditor::updateSceneContextMenuFlags() {
  if (!allUI || isRunning()) return;
  ContextMenu& menu = *allUI->contextMenu;
  ZrvBase3D* selectedObject = shownObject();
  const bool selected = selectedObject != nullptr;
  const bool copied = hasCopiedNode();
  menu.setAddChildEnabled(selected);
  menu.setCopyEnabled(selected);
  menu.setPasteEnabled(copied);
  menu.setPasteChildEnabled(selected && copied);
  menu.setDeleteEnabled(selected);
  menu.setDuplicateEnabled(selected);
  const std::shared_ptr<Block> block = selected ? allUI->workflow->getBlockById(selectedObject->getXmlId()) : nullptr;
  const pugi::xml_node element = block && Block::isTreeCurrent() ? block->getXmlNode() : pugi::xml_node();
  menu.setIs3DModel(element && allUI->blocksHelper->is3DModelBlock(element));
  menu.setIs2DModel(element && allUI->blocksHelper->is2DModelBlock(element));
}

std::string Zorvane3DEditor::createBlock(const std::string& command, const std::map<std::string, std::string>& attributes) {
  if (!getSourceXml() || !sourceFiles) return {};
  pugi::xml_node parent = getParentNodeForAddObject(false);
  if (!parent) return {};
  pugi::xml_node made = sourceFiles->appendChild(parent, command.c_str());
  if (!made) return {};
  for (const auto& [name, value] : attributes) sourceFiles->setAttribute(made, name.c_str(), value);
  const int id = sourceFiles->takeNewId();
  sourceFiles->setAttribute(made, "id", id);
  // Pending loads (a model's size, a material's picture) find their element
  // again by its GUID.
  sourceFiles->updateNodeGuid(made, false);
  registerXmlNode(made);
  if (allUI) allUI->workflow->addBlock(made, parent, pugi::xml_node());
  runPartialSource(made, parent);
  return std::to_string(id);
}

void Zorvane3DEditor::selectBlockByXmlId(int xmlId, bool switchToProperties) {
  if (xmlId == -1 || !allUI || !allUI->workflow->getBlockById(xmlId)) return;
  selectElement(xmlId, switchToProperties, false);
}

void Zorvane3DEditor::gotoBlock(int xmlId) {
  selectBlockByXmlId(xmlId, false);
  if (!allUI) return;
  allUI->workflow->switchToWorkflowTab();
  if (const std::shared_ptr<Block> block = allUI->workflow->getBlockById(xmlId)) allUI->workflow->scrollToBlock(block);
}

bool Zorvane3DEditor::hasSelectableChildObjects(ZrvBase3D* object) {
  const Ogre::SceneNode* node = object ? object->getNode() : nullptr;
  if (!node) return false;
  for (const std::shared_ptr<ZrvBase3D>& other : getObjectList()) {
    if (!other || other.get() == object || !other->getNode()) continue;
    const EntityMaskEnum mask = other->getMask();
    if (mask != EntityMaskEnum::SceneObject && mask != EntityMaskEnum::ChildObject) continue;
    for (const Ogre::Node* up = other->getNode()->getParent(); up; up = up->getParent()) {
      if (up == node) return true;
    }
  }
  return false;
}

void Zorvane3DEditor::assignFreshIdsRecursive(pugi::xml_node node) {
  // The store's id source: past every id the document holds, so a paste
  // never takes the id of a live element.
  if (node && sourceFiles) sourceFiles->assignNewIds(node);
}

void Zorvane3DEditor::onBlockAdd(const std::shared_ptr<Block>& block, pugi::xml_node command) {
  if (allUI) allUI->blocksHelper->onBlockAdd(block, command);
}

void Zorvane3DEditor::onBlockDuplicate(const std::shared_ptr<Block>& block, const std::string& direction) {
  if (allUI) allUI->blocksHelper->onBlockDuplicate(block, direction);
}

std::shared_ptr<Block> Zorvane3DEditor::selectedTreeBlock() const {
  const std::shared_ptr<Block> block = Block::selectedBlock;
  return block && Block::isTreeCurrent() && block->getParent() && block->getXmlNode() ? block : nullptr;
}

void Zorvane3DEditor::cutSelectedBlock() {
  const std::shared_ptr<Block> block = selectedTreeBlock();
  if (!block) return;
  // Into the copy that the scene menu's Paste puts back, then gone.
  copyBuffer.reset();
  copiedNode = copyBuffer.append_copy(block->getXmlNode());
  onBlockDelete(block);
}

void Zorvane3DEditor::onBlockDelete(const std::shared_ptr<Block>& block) {
  if (allUI) allUI->blocksHelper->onBlockDelete(block);
}

pugi::xml_node Zorvane3DEditor::getParentNodeForAddObject(bool intoSelected) {
  return allUI ? allUI->blocksHelper->getParentNodeForAddObject(intoSelected) : pugi::xml_node();
}

void Zorvane3DEditor::addObject(pugi::xml_node command, ImVec2 screenPos, bool asChild) {
  if (allUI) allUI->blocksHelper->addObject(command, screenPos, asChild);
}

void Zorvane3DEditor::deleteObject(pugi::xml_node node) {
  if (allUI && node) allUI->blocksHelper->deleteObject(node);
}

Ogre::Vector3 Zorvane3DEditor::getPositionOffset(const std::string& direction, bool is3D, const Ogre::Vector3& size) {
  return BlocksHelper::getPositionOffset(direction, is3D, size);
}

bool Zorvane3DEditor::isFreeBlockPosition(pugi::xml_node node) {
  return allUI && allUI->blocksHelper->isFreeBlockPosition(node);
}

}  // namespace Zorvane3D
