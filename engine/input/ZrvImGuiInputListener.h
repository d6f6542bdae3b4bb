#pragma once

#include <Bites/OgreImGuiInputListener.h>

namespace Zorvane3D {

class ZrvKeyCapture;
class ZrvPanelCapture;

// OGRE's ImGui input listener in the context's input chain, answering for
// the mouse what the panel capture judged of the event at hand (ImGui's own
// answer is what it computed a frame ago, before the pointer got where the
// event is), and for keys what the key capture judged (a text field with
// the keyboard, a dialog's Escape), so that the listeners after it (the fly
// camera) get only what the panels leave.
struct ZrvImGuiInputListener : OgreBites::ImGuiInputListener {
  ZrvImGuiInputListener(const ZrvPanelCapture& capture, const ZrvKeyCapture& keys) : capture(capture), keys(keys) {}
  bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
  bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
  bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override;
  bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override;
  bool mousePressed(const OgreBites::MouseButtonEvent& evt) override;
  bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;

 private:
  const ZrvPanelCapture& capture;
  const ZrvKeyCapture& keys;
};

}  // namespace Zorvane3D
