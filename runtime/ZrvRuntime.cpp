#include "runtime/ZrvRuntime.h"

#include "utils/account/ApiConfig.h"

namespace Zorvane3D {

ZrvRuntime::ZrvRuntime(const std::string& name) : Zorvane3DEngine(name) {}

void ZrvRuntime::setup() {
  Zorvane3DEngine::setup();
  // An empty path: the compiled-in service addresses and their ZRV_...
  // overrides.
  ApiConfig::init("");
  clearServerLog();
}

}  // namespace Zorvane3D
