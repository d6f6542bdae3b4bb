#pragma once

#include "engine/core/Zorvane3DEngine.h"

#include <string>

namespace Zorvane3D {

// The engine of a program that runs games: the player and the editor stand
// on it. Set-up opens the engine, reads the service configuration and asks
// the service to clear its remote log.
class ZrvRuntime : public Zorvane3DEngine {
 public:
  explicit ZrvRuntime(const std::string& name);

  void setup() override;
};

}  // namespace Zorvane3D
