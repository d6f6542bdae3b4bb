// The editor's handlers of engine events.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/shell/GizmoVertexRecorder.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/app/ZrvEvent.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "utils/net/UrlUtils.h"

namespace Zorvane3D {

void Zorvane3DEditor::initEvents() {
  listen(ZrvEventEnum::GizmoVerticesMoved, [this](std::shared_ptr<ZrvEvent> event) {
    if (sourceFiles) recordGizmoVertices(*this, *sourceFiles, event);
  });
  listen(ZrvEventEnum::BlockSelected, [this](std::shared_ptr<ZrvEvent> event) {
    if (auto* selected = dynamic_cast<ZrvBlockSelectedEvent*>(event.get())) onBlockSelected(selected->getXmlId());
  });
  listen(ZrvEventEnum::AttributeEditorOpened, [this](std::shared_ptr<ZrvEvent>) { setJoystickVisible(false); });
  listen(ZrvEventEnum::AttributeEditorClosed, [this](std::shared_ptr<ZrvEvent>) { setJoystickVisible(true); });
}

void Zorvane3DEditor::onBlockSelected(int xmlId) {
  if (xmlId == -1) return;
  if (ZrvBase3D* object = getObjByXmlId(xmlId)) {
    clearSelectedObjects();
    if (object->getLevel() != getCurLevel()) setLevel(object->getLevel());
    if (gizmo) gizmo->attach(object, false);
  } else if (ZrvBase2D* object2D = get2DObjectByXmlId(xmlId)) {
    clearSelectedObjects();
    if (!object2D->getLevel().empty() && object2D->getLevel() != getCurLevel()) setLevel(object2D->getLevel());
    if (gizmo2D) gizmo2D->attach(object2D);
  }
}

void Zorvane3DEditor::onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event) {
  if (!event) return;
  const auto values = UrlUtils::parseQuery(event->data);
  const auto valueOf = [&values](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
  const std::string id = valueOf("resId");
  if (!id.empty()) {
    deferAction([this, id] { askBeforeLeavingProject([this, id] { loadResourceById(id, false); }); });
  }
  const std::string port = valueOf("mcpPort");
  const std::string command = valueOf("mcp");
  if (!port.empty() || !command.empty()) {
    setPendingMcp(command.empty() ? pendingMcpCommand : command, port.empty() ? pendingMcpPort : port);
  }
}

}  // namespace Zorvane3D
