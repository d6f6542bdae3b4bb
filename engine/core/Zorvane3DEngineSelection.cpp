// The editor's selection of scene objects, and second launches of the
// program handed to the application as events.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/desktop/ZrvSingleInstance.h"

#include <algorithm>

namespace Zorvane3D {

namespace {

bool holds(const std::weak_ptr<ZrvBase3D>& entry, const ZrvBase3D* object) {
  const auto live = entry.lock();
  return live && live.get() == object;
}

}  // namespace

bool Zorvane3DEngine::addSelectedObject(ZrvBase3D* obj) {
  if (!obj) return false;
  if (std::any_of(selectedObjects.begin(), selectedObjects.end(),
                  [obj](const auto& entry) { return holds(entry, obj); })) {
    return false;
  }
  selectedObjects.push_back(obj->weak_from_this());
  return true;
}

bool Zorvane3DEngine::removeSelectedObject(ZrvBase3D* obj) {
  if (!obj) return false;
  const auto found = std::find_if(selectedObjects.begin(), selectedObjects.end(),
                                  [obj](const auto& entry) { return holds(entry, obj); });
  if (found == selectedObjects.end()) return false;
  selectedObjects.erase(found);
  return true;
}

void Zorvane3DEngine::clearSelectedObjects() {
  // A copy: each object leaves the list itself as it is deselected.
  const auto selection = selectedObjects;
  for (const auto& entry : selection) {
    if (const auto object = entry.lock()) object->setSelected(false);
  }
}

ZrvBase3D* Zorvane3DEngine::getSelectedObject() {
  for (const auto& entry : selectedObjects) {
    // The registry keeps selected objects alive; an expired entry is skipped.
    if (const auto object = entry.lock()) return object.get();
  }
  return gizmo ? gizmo->getAttachedObj() : nullptr;
}

bool Zorvane3DEngine::isGizmoAttached() const {
  return (gizmo && gizmo->getAttachedObj()) || (gizmo2D && gizmo2D->getAttachedObj());
}

bool Zorvane3DEngine::isGizmoActive() const {
  return (gizmo && gizmo->isActive()) || (gizmo2D && gizmo2D->isActive());
}

void Zorvane3DEngine::publishInstanceReactivations() {
  std::string message;
  while (ZrvSingleInstance::tryPopMessage(message)) {
    bringToFront();
    auto event = std::make_shared<ZrvEvent>(ZrvEventEnum::InstanceReactivated);
    event->data = message;
    eventManager->fireEvents(ZrvEventEnum::InstanceReactivated, event, true);
  }
}

}  // namespace Zorvane3D
