/*
 * Hands each input event to the stock ImGui listener first and then reports whether it was taken,
 * which decides if it goes further. For keys, either ImGui's own answer or the key capture's is
 * enough.
 */
#include "engine/input/ZrvImGuiInputListener.h"

#include "engine/input/ZrvKeyCapture.h"
#include "engine/input/ZrvPanelCapture.h"

namespace Zorvane3D {

bool ZrvImGuiInputListener::keyPressed(const OgreBites::KeyboardEvent& evt) {
  const bool imgui = ImGuiInputListener::keyPressed(evt);
  return imgui || keys.lastTaken();
}

bool ZrvImGuiInputListener::keyReleased(const OgreBites::KeyboardEvent& evt) {
  const bool imgui = ImGuiInputListener::keyReleased(evt);
  return imgui || keys.lastTaken();
}

// For the mouse events the base listener's answer is dropped on purpose: ImGui still gets the
// event, but only the capture's verdict is returned.
bool ZrvImGuiInputListener::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
  ImGuiInputListener::mouseMoved(evt);
  return capture.lastTaken();
}

bool ZrvImGuiInputListener::mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) {
  ImGuiInputListener::mouseWheelRolled(evt);
  return capture.lastTaken();
}

bool ZrvImGuiInputListener::mousePressed(const OgreBites::MouseButtonEvent& evt) {
  ImGuiInputListener::mousePressed(evt);
  return capture.lastTaken();
}

bool ZrvImGuiInputListener::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
  ImGuiInputListener::mouseReleased(evt);
  return capture.lastTaken();
}

}  // namespace Zorvane3D
