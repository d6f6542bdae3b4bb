#pragma once

#include "engine/document/ZrvDocumentHost.h"

namespace Zorvane3D {

class Zorvane3DEngine;

// The engine as host of the document path: frame ticks are listeners of the
// frame event that run in every mode, mesh-cache marks go to the engine.
// Installed for as long as it lives.
class EngineDocumentHost final : public ZrvDocumentHost {
 public:
  explicit EngineDocumentHost(Zorvane3DEngine& engine);
  ~EngineDocumentHost();
  EngineDocumentHost(const EngineDocumentHost&) = delete;
  EngineDocumentHost& operator=(const EngineDocumentHost&) = delete;

  int addFrameTick(std::function<void()> tick) override;
  void removeFrameTick(int id) override;
  void clearMeshCacheEligibility() override;
  void markMeshCacheEligibleXmlId(int xmlId) override;

 private:
  Zorvane3DEngine& engine;
};

}  // namespace Zorvane3D
