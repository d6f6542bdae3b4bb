#pragma once

#include "engine/script/CommandBase.h"

#include <initializer_list>

namespace Zorvane3D {

// `CameraController`: chooses and tunes the game's camera controller
// (engine.camera.cameraController). Its children run inside a table that
// stands for the player, so the objects they make ride with it.
class CameraControllerParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;

 private:
  // One line per attribute of `attributes` the element carries.
  std::string settingLines(pugi::xml_node& element, const std::string& name,
                           std::initializer_list<const char*> attributes);
};

}  // namespace Zorvane3D
