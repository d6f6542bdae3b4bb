#pragma once

#include "editor/attributes/SceneNodePicker.h"
#include "editor/attributes/VarPicker.h"

namespace Zorvane3D {

// The plus-mode variable picker ("pickerByType"), except for a command
// whose "var" is exactly "PlayAnimation": its attribute names an animation,
// picked whole with the animation picker. Chosen afresh every frame, so
// changing "var" switches the row at once. Main thread only.
class PickerByType : public PickerPlus {
 public:
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

 private:
  AnimationPicker animationPicker;
  // The embedded picker has been given this renderer's context.
  bool animationPickerReady = false;
};

}  // namespace Zorvane3D
