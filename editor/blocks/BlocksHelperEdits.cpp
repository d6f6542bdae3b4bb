// Adding, deleting and duplicating command elements, each one undo step.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/blocks/BlockEditHost.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvEditGroup.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/XmlUtils.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreVector.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace Zorvane3D {

namespace {

// One infinite or NaN component is enough to fail the whole vector, since a size with a broken
// axis cannot be used for an offset.
bool isFinite(const Ogre::Vector3& value) {
  return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

// The size a duplicate moves by: the live model's box times its scale; one
// unit where that is no finite number (an infinite box, a broken scale).
Ogre::Vector3 modelSize(ZrvBase3D* model) {
  const Ogre::Vector3 unit(1, 1, 1);
  Ogre::Entity* entity = model ? model->getEntity() : nullptr;
  if (!entity) return unit;
  const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
  // A null box belongs to an entity without extent, so its size is zero and not the one unit that
  // stands in for a missing entity.
  if (box.isNull()) return Ogre::Vector3::ZERO;
  if (!box.isFinite()) return unit;
  // Multiplied axis by axis: a box of 2, 1, 4 at scale 3, 1, 0.5 gives 6, 1, 2. Finite factors can
  // still overflow, hence the test on the product.
  const Ogre::Vector3 size = box.getSize() * model->getScale();
  return isFinite(size) ? size : unit;
}

}  // namespace

// Does nothing without a document or a UI. The root is looked up anew on each call, because a full
// reload replaces the source and leaves older node handles dangling.
void BlocksHelper::reloadBlockTree() const {
  pugi::xml_document* document = sourceXml();
  if (!document || !ui) return;
  pugi::xml_node root = document->document_element();
  ui->reloadBlockTree(root);
}

// Counterpart of the stop in deleteObjectFullReload. Each way out of that reload must end here
// while the helper lives, or rendering stays stopped.
void BlocksHelper::resumeRendering() const {
  if (stopRenderingCallback) stopRenderingCallback(false);
}

// An infinite or NaN value is refused with false and the attribute keeps what it had. sourceFiles
// is used unchecked, so callers must have made sure that it is set.
bool BlocksHelper::writeNumber(pugi::xml_node& node, const char* name, float value) {
  if (!std::isfinite(value)) return false;
  sourceFiles->setAttribute(node, name, value);
  return true;
}

// The axes are written one by one: if y is NaN, x and z are still stored and y keeps its former
// value.
void BlocksHelper::writePosition(pugi::xml_node& node, const Ogre::Vector3& position) {
  writeNumber(node, "x", position.x);
  writeNumber(node, "y", position.y);
  writeNumber(node, "z", position.z);
}

// The command is a schema entry whose "name" attribute becomes the tag of the new element. An
// empty node comes back when that name is empty, the source files are missing or the append fails,
// and callers test for it before going on.
pugi::xml_node BlocksHelper::appendCommand(pugi::xml_node& parent, pugi::xml_node& command) {
  const std::string name = command.attribute("name").value();
  if (name.empty() || !sourceFiles) return {};
  pugi::xml_node node = sourceFiles->appendChild(parent, name.c_str());
  if (!node) return {};
  // As a block dropped from the palette starts.
  for (const auto& [attributeName, value] : BlockDefaultsTemplate::startingAttributes(command)) {
    sourceFiles->setAttribute(node, attributeName.c_str(), value);
  }
  assignIdsRecursive(node);
  return node;
}

// Call this after the last attribute is written, so that the new block and the partial run both
// start from the finished element. An empty `after` names no sibling to follow. Each of the three
// receivers may be absent.
void BlocksHelper::announceNewElement(pugi::xml_node& node, pugi::xml_node& parent, pugi::xml_node after) {
  if (registerXmlNodeCallback) registerXmlNodeCallback(node);
  if (ui) ui->addBlock(node, parent, after);
  if (runPartialSourceCallback) runPartialSourceCallback(node, parent);
}

void BlocksHelper::addObject(pugi::xml_node& command, ImVec2 screenPos, bool asChild) {
  if (!sourceXml()) return;
  // The group lives until the function returns, so the new element, its ids and its position fall
  // into one undo step.
  ZrvEditGroup group(sourceFiles);
  if (asChild && getSelectedObjectCallback) {
    auto* selected = static_cast<ZrvBase3D*>(getSelectedObjectCallback());
    // Without a selected object that has an element there is nothing to be a child of. The add
    // then goes on as a plain one, which also makes it take the screen position below.
    if (!selected || !selected->getXmlNode()) {
      ZrvLog::message("addObject: resetting isChild to false because no selected object");
      asChild = false;
    }
  }
  pugi::xml_node parent = getParentNodeForAddObject(asChild);
  if (!parent) {
    reportError("No parent node found");
    return;
  }
  pugi::xml_node node = appendCommand(parent, command);
  if (!node) return;
  // A child keeps the position its schema defaults give it.
  if (!asChild && convert2DTo3DCallback) writePosition(node, convert2DTo3DCallback(screenPos));
  announceNewElement(node, parent, pugi::xml_node());
}

// A null block means the top level, where the new element goes under the root block. Otherwise it
// becomes a child of the block's own element.
void BlocksHelper::onBlockAdd(const std::shared_ptr<Block>& block, pugi::xml_node& command) {
  ZrvEditGroup group(sourceFiles);
  pugi::xml_node parent = block ? elementOf(block) : rootBlockNode();
  if (!parent) {
    reportError("No parent node found");
    return;
  }
  pugi::xml_node node = appendCommand(parent, command);
  if (!node) return;
  // Only a parent whose blocks are freely placed gets a position written. It is the scene point
  // under the screen centre, and both callbacks are needed to find it.
  if (isFreeBlockPosition(parent) && convert2DTo3DCallback && getSceneCenterScreenPosCallback) {
    writePosition(node, convert2DTo3DCallback(getSceneCenterScreenPosCallback()));
  }
  announceNewElement(node, parent, pugi::xml_node());
}

// Removes an element by one of two routes. If the engine can take the subtree out of the running
// scene, only that part is destroyed; otherwise deleteObjectFullReload rebuilds everything from
// the changed source.
void BlocksHelper::deleteObject(pugi::xml_node& target) {
  // A copy of the handle: the caller's may be the element about to go.
  pugi::xml_node node = target;
  if (!node) {
    reportError("No node found");
    return;
  }
  pugi::xml_node parent = node.parent();
  // The document's root element has the document, no element, above it.
  if (parent.type() != pugi::node_element || !sourceFiles) {
    reportError("No parent node found");
    return;
  }
  ZrvEditGroup group(sourceFiles);
  // Selection and attributes panel are cleared while the element still exists, so that neither is
  // left pointing at a removed node.
  if (deselectAllCallback) deselectAllCallback();
  if (ui) ui->clearAttributesPanel();

  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // A "Level" element takes the full reload whatever the engine would answer, and so does any
  // element when there is no engine.
  const bool inPlace = std::strcmp(node.name(), "Level") != 0 && engine && engine->canRemoveSubtreeInPlace(node);
  if (!inPlace) {
    deleteObjectFullReload(node, parent);
    return;
  }
  // A parent without an id yields -1, which the test below turns away just as it does 0.
  const int parentId = parent.attribute("id").as_int(-1);
  // The engine and the registry both read the subtree, so they come before removeChild. After that
  // call the handle must not be used.
  engine->destroyObjectSubtree(node);
  sourceFiles->unregisterSubtree(node);
  sourceFiles->removeChild(parent, node);
  if (parentId > 0) engine->rebuildShaderContaining(parentId);
  reloadBlockTree();
}

void BlocksHelper::deleteObjectFullReload(pugi::xml_node& node, pugi::xml_node& parent) {
  if (!sourceFiles) return;
  // This still runs inside the edit group opened by deleteObject, so the removal belongs to the
  // same undo step.
  sourceFiles->removeChild(parent, node);
  pugi::xml_document* document = sourceXml();
  if (!document) return;
  // The text is taken before the source is replaced; from then on `node`, `parent` and `document`
  // must not be touched.
  const std::string text = XmlUtils::getXmlString(*document);
  if (stopRenderingCallback) stopRenderingCallback(true);
  if (setXmlSourceStringCallback) setXmlSourceStringCallback(text);
  // The source just replaced freed every element the blocks pointed at.
  reloadBlockTree();
  const std::string level = getCurLevelCallback ? getCurLevelCallback() : std::string();
  if (!updateScriptCallback) {
    resumeRendering();
    return;
  }
  // Rendering resumes however the reload ends; a helper gone meanwhile
  // (the editor closing) is left alone.
  const std::weak_ptr<BlocksHelper> weak = weak_from_this();
  updateScriptCallback(
      false,
      [weak, level] {
        const std::shared_ptr<BlocksHelper> self = weak.lock();
        if (!self) return;
        self->reloadBlockTree();
        if (!level.empty() && self->setLevelCallback) self->setLevelCallback(level);
        // Rendering comes back last, once the blocks are reloaded and the former level is set
        // again.
        self->resumeRendering();
      },
      [weak] {
        if (const std::shared_ptr<BlocksHelper> self = weak.lock()) self->resumeRendering();
      });
}

void BlocksHelper::onBlockDelete(const std::shared_ptr<Block>& block) {
  if (!block) return;
  pugi::xml_node node = elementOf(block);
  deleteObject(node);
}

void BlocksHelper::onBlockDuplicate(const std::shared_ptr<Block>& block, const std::string& direction) {
  pugi::xml_node element = elementOf(block);
  pugi::xml_node parent = element.parent();
  // The parent of an empty handle is itself empty, so asking for it before this test does no harm.
  // The document's root is turned away here, as its parent is no element.
  if (!element || parent.type() != pugi::node_element || !sourceFiles) return;
  ZrvEditGroup group(sourceFiles);
  const bool is3D = is3DModelBlock(element);
  pugi::xml_node copy = duplicateSmartCopyXml(parent, element);
  if (!copy) return;
  if (direction != "Same" && direction != "Same Position") {
    // A 3D model moves by its own size, other blocks by a fixed step.
    const Ogre::Vector3 size = is3D ? modelSize(block->get3DModel()) : Ogre::Vector3(50, 50, 1);
    const Ogre::Vector3 offset = getPositionOffset(direction, is3D, size);
    // A missing coordinate counts as 0. A copy with x 10 and no y or z, moved by 0, 2, 0, ends
    // with x 10, y 2 and z 0 written out.
    const Ogre::Vector3 position(copy.attribute("x").as_float(0), copy.attribute("y").as_float(0),
                                 copy.attribute("z").as_float(0));
    writePosition(copy, position + offset);
  }
  // The original is passed as the element to follow, unlike in the adds, which pass none.
  announceNewElement(copy, parent, element);
}

}  // namespace Zorvane3D
