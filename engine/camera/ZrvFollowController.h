#pragma once

#include "engine/camera/ZrvHoverController.h"

namespace Zorvane3D {

// A hover camera whose pan follows the target's heading, so it swings
// behind the target as it turns.
class ZrvFollowController : public ZrvHoverController {
 public:
  explicit ZrvFollowController(std::string name = "followController");

  static void initLua(lua_State* L);

  void update(float deltaSeconds) override;
  void resetToDefaults() override;

 private:
  void applyFollowDefaults();
};

}  // namespace Zorvane3D
