// The editor's arrow of a directional or spot light: made hidden, shown
// while the gizmo holds it, and carrying the gizmo's moves and turns back
// into the light and its document element.
#include "engine/lighting/ZrvDirectionalLightBase.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvGizmoEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/ZrvLightArrow.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreSceneNode.h>

#include <cstdio>
#include <exception>

namespace Zorvane3D {

void ZrvDirectionalLightBase::createDebugModelHelper() {
  if (!engine || !sceneManager || debugModel || xmlId == -1) return;
  try {
    auto arrow = std::make_shared<ZrvLightArrow>();
    debugModel = arrow;
    arrow->setName(getDebugModelNamePrefix() + "Debug_" + name);
    arrow->setLevel(level);
    arrow->setXmlId(xmlId);
    arrow->setGizmoEnabled(0);
    arrow->setCastShadowsEnable(0);
    arrow->init();
    arrow->addToScene(nullptr);
    arrow->setMask(LightDebugModel);
    updateDebugModel();
    engine->addToObjByXmlIdMap(arrow.get());
    arrow->setBoundingBoxEnabled(false);
    arrow->setVisibility(0);

    std::weak_ptr<ZrvLightBase> weak = weak_from_this();
    auto events = ZrvEventManager::getInstance();
    gizmoListenerId = events->addEventListener(
        ZrvEventEnum::GizmoAttached,
        [weak](const std::shared_ptr<ZrvEvent>& event) {
          const auto gizmoEvent = std::dynamic_pointer_cast<ZrvGizmoEvent>(event);
          const auto self = std::static_pointer_cast<ZrvDirectionalLightBase>(weak.lock());
          if (!gizmoEvent || !self) return;
          const ZrvBase3D* attached = gizmoEvent->getAttachedObj();
          if (attached && attached == self->debugModel.get()) {
            self->onGizmoAttach();
          } else {
            self->onGizmoDetach();
          }
        },
        ZrvListenerMode::Always);
    // Escape, Play and a detach let go of the arrow without a new attach.
    gizmoDetachListenerId = events->addEventListener(
        ZrvEventEnum::GizmoDetached,
        [weak](const std::shared_ptr<ZrvEvent>&) {
          if (const auto self = weak.lock()) self->onGizmoDetach();
        },
        ZrvListenerMode::Always);
  } catch (const std::exception& error) {
    ZrvLog::message(getDebugModelNamePrefix() + ": Failed to create debug model: " + error.what());
    removeDebugModel();
  }
}

void ZrvDirectionalLightBase::writeBackToElement(bool moved, bool turned) {
  if (!debugModel) return;
  // The arrow holds the light's element by GUID, across undo and reloads.
  const pugi::xml_node element = debugModel->getXmlNode();
  if (!element) return;
  if (moved) {
    const float coordinates[] = {x, y, z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      if (element.attribute(names[i])) debugModel->writeXmlAttribute(names[i], Zorvane3DUtils::sixDecimals(coordinates[i]));
    }
  }
  if (turned) {
    debugModel->writeXmlAttribute("orientationX", Zorvane3DUtils::sixDecimals(orientationX));
    debugModel->writeXmlAttribute("orientationY", Zorvane3DUtils::sixDecimals(orientationY));
    debugModel->writeXmlAttribute("orientationZ", Zorvane3DUtils::sixDecimals(orientationZ));
    debugModel->writeXmlAttribute("orientationW", Zorvane3DUtils::sixDecimals(orientationW));
  }
}

}  // namespace Zorvane3D
