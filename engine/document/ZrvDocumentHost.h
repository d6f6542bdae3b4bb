#pragma once

#include <functional>

namespace Zorvane3D {

// What the document path asks of the engine that hosts it: a call on every
// frame, and the marks of elements whose meshes may be cached. The engine
// installs itself while it exists; headless programs (the script compiler)
// run without a host. Main thread only.
class ZrvDocumentHost {
 public:
  // The installed host, or nullptr.
  static ZrvDocumentHost* get();
  // nullptr uninstalls.
  static void install(ZrvDocumentHost* host);

  // Returns an id for removeFrameTick.
  virtual int addFrameTick(std::function<void()> tick) = 0;
  virtual void removeFrameTick(int id) = 0;
  virtual void clearMeshCacheEligibility() = 0;
  virtual void markMeshCacheEligibleXmlId(int xmlId) = 0;

 protected:
  ~ZrvDocumentHost() = default;
};

}  // namespace Zorvane3D
