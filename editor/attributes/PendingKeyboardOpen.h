#pragma once

#include <imgui.h>

#include <functional>
#include <string>

namespace Zorvane3D {

// A tap on an attribute text field in mobile mode, carried from the renderer
// that drew the field to the properties panel, which opens the on-screen
// keyboard after the frame's drawing unless the finger moved. One record per
// process (AttributeRendererBase::getPendingKeyboardOpen); a later tap
// overwrites every field.
struct PendingKeyboardOpen {
  bool pending = false;
  // The finger moved more than 3 pixels since the tap began (the panel's).
  bool touchMoved = false;
  std::string attributeName;
  std::string currentValue;
  // The Lua type the field writes with.
  std::string attributeType;
  bool numericOnly = false;
  ImVec2 touchStart{0.0f, 0.0f};
  float maxTouchDistance = 0.0f;
  // Screen y of the tapped field's top edge.
  float itemTop = 0.0f;
  // What the keyboard calls with the entered text.
  std::function<void(const std::string&)> onSubmit;
};

}  // namespace Zorvane3D
