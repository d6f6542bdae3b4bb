// The editor's one selection: block, properties panel, gizmo and outline.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/Block.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Workflow.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"

namespace Zorvane3D {

void Zorvane3DEditor::selectElement(int xmlId, bool switchToProperties, bool pickedInScene) {
  if (selectingElement) return;
  selectingElement = true;
  // Selecting the block and attaching a gizmo announce themselves (events
  // 19 and 15); this is where those announcements would lead anyway.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{selectingElement};
  const std::shared_ptr<Block> block = allUI ? allUI->workflow->getBlockById(xmlId) : nullptr;
  if (block) block->selectBlock();
  if (!pickedInScene) holdObjectOf(xmlId);
  if (allUI && allUI->attributesEditor) allUI->attributesEditor->setBlock(block, switchToProperties);
}

void Zorvane3DEditor::deselectAll() {
  clearSelectedObjects();
  if (gizmo && gizmo->getAttachedObj()) gizmo->detach();
  if (gizmo2D) gizmo2D->detach();
  Block::selectedBlock.reset();
}

void Zorvane3DEditor::holdObjectOf(int xmlId) {
  clearSelectedObjects();
  if (ZrvBase3D* object = getObjByXmlId(xmlId)) {
    enterLevelIfKnown(object->getLevel());
    // The element names its object: a child object attaches in either pick
    // mode, or the gizmo would stay on the object held before.
    if (gizmo) gizmo->attachChosen(object);
  } else if (ZrvBase2D* object2D = get2DObjectByXmlId(xmlId)) {
    enterLevelIfKnown(object2D->getLevel());
    if (gizmo2D) gizmo2D->attach(object2D);
  } else {
    // An element with nothing on screen (a statement, a material): what
    // the gizmos held is no longer what the panel shows.
    if (gizmo && gizmo->getAttachedObj()) gizmo->detach();
    if (gizmo2D) gizmo2D->detach();
  }
}

}  // namespace Zorvane3D
