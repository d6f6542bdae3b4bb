/*
 * Passes the document path's requests on to the engine it was built with, which must outlive it.
 */
#include "engine/core/EngineDocumentHost.h"

#include "engine/app/ZrvEventEnum.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D {

EngineDocumentHost::EngineDocumentHost(Zorvane3DEngine& owner) : engine(owner) { ZrvDocumentHost::install(this); }

EngineDocumentHost::~EngineDocumentHost() {
  // Uninstalls only itself: if another host has been installed since, that one stays in place.
  if (ZrvDocumentHost::get() == this) ZrvDocumentHost::install(nullptr);
}

int EngineDocumentHost::addFrameTick(std::function<void()> tick) {
  // The listener id returned here is the one removeFrameTick expects. The wrapper drops the event,
  // since a tick takes no argument.
  return engine.addEventListener(
      ZrvEventEnum::FrameRenderingQueued, [tick = std::move(tick)](std::shared_ptr<ZrvEvent>) { tick(); },
      ZrvListenerMode::Always);
}

void EngineDocumentHost::removeFrameTick(int id) {
  engine.removeEventListener(ZrvEventEnum::FrameRenderingQueued, id);
}

void EngineDocumentHost::clearMeshCacheEligibility() { engine.clearMeshCacheEligibility(); }

void EngineDocumentHost::markMeshCacheEligibleXmlId(int xmlId) { engine.markMeshCacheEligibleXmlId(xmlId); }

}  // namespace Zorvane3D
