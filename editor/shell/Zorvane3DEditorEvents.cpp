// The editor's handlers of engine events.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Workflow.h"
#include "editor/dialogs/MultiCopyDialog.h"
#include "editor/shell/GizmoVertexRecorder.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvGizmo2DEvent.h"
#include "engine/app/ZrvGizmoCopyEvent.h"
#include "engine/app/ZrvGizmoEvent.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/UrlUtils.h"

namespace Zorvane3D {

// Connects engine events to the block tree, the copy dialog and the joystick. Most handlers
// capture this, so the editor has to exist whenever one of them runs.
void Zorvane3DEditor::initEvents() {
  listen(ZrvEventEnum::GizmoAttached, [this](std::shared_ptr<ZrvEvent> event) { onGizmoAttached(event); });
  listen(ZrvEventEnum::GizmoDetached, [](std::shared_ptr<ZrvEvent>) { BlocksHelper::resetSmartCopySession(); });
  listen(ZrvEventEnum::GizmoCopy, [this](std::shared_ptr<ZrvEvent> event) { onGizmoCopy(event); });
  listen(ZrvEventEnum::GizmoVerticesMoved, [this](std::shared_ptr<ZrvEvent> event) {
    // Moved vertices are recorded into the source files, so without a loaded sourceFiles the event
    // is dropped.
    if (sourceFiles) recordGizmoVertices(*this, *sourceFiles, event);
  });
  listen(ZrvEventEnum::BlockSelected, [this](std::shared_ptr<ZrvEvent> event) {
    // The cast gives null for an event of another type, which is then ignored.
    if (auto* selected = dynamic_cast<ZrvBlockSelectedEvent*>(event.get())) onBlockSelected(selected->getXmlId());
  });
  listen(ZrvEventEnum::AttributeEditorOpened, [this](std::shared_ptr<ZrvEvent>) { setJoystickVisible(false); });
  listen(ZrvEventEnum::AttributeEditorClosed, [this](std::shared_ptr<ZrvEvent>) { setJoystickVisible(true); });
}

// Turns a pick in the scene into a selection of the matching block. While selectingElement is set
// the event is ignored, so a selection already under way does not start another.
void Zorvane3DEditor::onGizmoAttached(const std::shared_ptr<ZrvEvent>& event) {
  if (selectingElement) return;
  int xmlId = 0;
  bool hasSubObjects = false;
  // An event that is neither the 3D nor the 2D kind leaves xmlId at 0 and ends at the check below.
  // The 2D branch never sets hasSubObjects, so a 2D pick shows no sub-object hint.
  if (const auto* picked = dynamic_cast<const ZrvGizmoEvent*>(event.get())) {
    ZrvBase3D* object = picked->getAttachedObj();
    if (!object) return;
    xmlId = object->getXmlId();
    hasSubObjects = hasSelectableChildObjects(object);
  } else if (const auto* picked2D = dynamic_cast<const ZrvGizmo2DEvent*>(event.get())) {
    const ZrvBase2D* object = picked2D->getAttachedObj();
    if (!object) return;
    xmlId = object->getXmlId();
  }
  if (xmlId == 0 || !allUI) return;
  const std::shared_ptr<Block> block = allUI->workflow->getBlockById(xmlId);
  if (!block) {
    ZrvLog::message("GizmoAttached: No block found for xmlId " + std::to_string(xmlId));
    return;
  }
  selectElement(xmlId, true, true);
  // A pick made in the tree leaves the tree where the user is working.
  if (!Block::isMouseOverWorkflowArea()) {
    allUI->workflow->scrollToBlock(block);
    if (hasSubObjects && gizmo && gizmo->getPickMode() != 2 && !isMobile()) {
      showToast("Shift+click to select a sub-object", 3.0f);
    }
  }
}

void Zorvane3DEditor::onGizmoCopy(const std::shared_ptr<ZrvEvent>& event) {
  const auto* copy = dynamic_cast<const ZrvGizmoCopyEvent*>(event.get());
  // A wrong event type also yields a null object, so past the next check copy is known to be
  // non-null.
  const ZrvBase3D* object = copy ? copy->getAttachedObj() : nullptr;
  if (!object || !allUI) return;
  const int xmlId = object->getXmlId();
  if (!allUI->workflow->getBlockById(xmlId)) return;
  // Direction and mode are read out now and captured by value, because the callback may run after
  // this event is gone.
  const Ogre::Vector3 direction = copy->getDirection();
  const bool smart = copy->isSmartCopy();
  // The block is looked up again once the count is known: it may have
  // gone, with its element, while the dialog was open.
  const auto copyBlock = [this, xmlId, direction, smart](int count) {
    const std::shared_ptr<Block> block = allUI ? allUI->workflow->getBlockById(xmlId) : nullptr;
    if (!block) return;
    if (smart) {
      allUI->blocksHelper->onBlockSmartCopy(block, direction, count);
    } else {
      allUI->blocksHelper->onBlockCopy(block, direction, count);
    }
  };
  // Without a dialog to ask for the count, a repeat request still makes one copy.
  if (copy->isRepeatCountRequested() && allUI->multiCopyDialog) {
    allUI->multiCopyDialog->open(copyBlock);
  } else {
    copyBlock(1);
  }
}

void Zorvane3DEditor::onBlockSelected(int xmlId) {
  // Here -1 stands for no block, whereas the attach handler treats 0 as no id.
  if (xmlId == -1 || selectingElement) return;
  selectElement(xmlId, true, false);
}

// Reads the event data as a query string. With "resId=42&mcp=off", resource 42 is queued for
// loading, then the command "off"; the absent mcpPort reads as empty and is skipped.
void Zorvane3DEditor::onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event) {
  if (!event) return;
  const auto values = UrlUtils::parseQuery(event->data);
  const auto valueOf = [&values](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
  const std::string id = valueOf("resId");
  if (!id.empty()) {
    // The id is captured by value since the action outlives this call. The recovery question comes
    // first, then the one about leaving the project, and the load runs last.
    deferAction([this, id] {
      afterRecoveryQuestion([this, id] { askBeforeLeavingProject([this, id] { loadResourceById(id, false); }); });
    });
  }
  const std::string port = valueOf("mcpPort");
  const std::string command = valueOf("mcp");
  // The port first, so "--mcp-port Q --mcp off" moves, then stops.
  if (!port.empty()) deferAction([this, port] { mcp.applyPort(port); });
  if (!command.empty()) deferAction([this, command] { mcp.applyCommand(command); });
}

}  // namespace Zorvane3D
