// The engine's input handlers: the full-screen click gate, the game's mouse
// and key state and the bus events, respecting the mouse lock and ImGui's
// capture, before the context offers the event to the listener chain.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/input/ImGuiCapture.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvKeyboardManager.h"
#include "engine/input/ZrvMouseManager.h"
#include "utils/core/ZrvGuarded.h"

namespace Zorvane3D {

bool Zorvane3DEngine::mousePressed(const OgreBites::MouseButtonEvent& evt) {
  bool handled = true;
  guarded("mousePressed", [&] {
    // The press that took the window back to full screen is not the game's.
    if (fullscreenManager && fullscreenManager->consumePendingFullscreenClick()) return;
    if (mouseManager->isMouseLocked()) {
      mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MousePressed, true);
      return;
    }
    if (!ImGuiCapture::wantsMouse()) {
      mouseManager->setMouseButtonDown(static_cast<OgreBites::ButtonType>(evt.button), true);
      mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MousePressed, true);
    }
    handled = ZrvAppContext::mousePressed(evt);
  });
  return handled;
}

bool Zorvane3DEngine::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
  bool handled = true;
  guarded("mouseReleased", [&] {
    if (fullscreenManager && fullscreenManager->consumeMatchingRelease()) return;
    if (mouseManager->isMouseLocked()) {
      mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MouseReleased, false);
    } else {
      // Always cleared, so no button stays down after a release over ImGui.
      mouseManager->setMouseButtonDown(static_cast<OgreBites::ButtonType>(evt.button), false);
      if (!ImGuiCapture::wantsMouse()) mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MouseReleased, false);
    }
    handled = ZrvAppContext::mouseReleased(evt);
  });
  return handled;
}

bool Zorvane3DEngine::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
  bool handled = true;
  guarded("mouseMoved", [&] {
    if (mouseManager->isMouseLocked()) {
      mouseManager->HandleMouseMoveEvent(evt);
      return;
    }
    if (!ImGuiCapture::wantsMouse()) mouseManager->HandleMouseMoveEvent(evt);
    handled = ZrvAppContext::mouseMoved(evt);
  });
  return handled;
}

bool Zorvane3DEngine::mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) {
  bool handled = true;
  guarded("mouseWheelRolled", [&] {
    if (!ImGuiCapture::wantsMouse()) mouseManager->HandleMouseWheelEvent(evt);
    handled = ZrvAppContext::mouseWheelRolled(evt);
  });
  return handled;
}

bool Zorvane3DEngine::keyPressed(const OgreBites::KeyboardEvent& evt) {
  bool handled = true;
  guarded("keyPressed", [&] {
    // A key typed into an ImGui text field is not the game's; a game keeps
    // its keys while an ImGui window merely has focus.
    if (!ImGuiCapture::wantsTextInput()) {
      if (keyboard) keyboard->setKeyDown(evt.keysym.sym, true);
      keyboardManager->HandleKeyboardEvent(evt, ZrvEventEnum::KeyPressed);
    }
    handled = ZrvAppContext::keyPressed(evt);
  });
  return handled;
}

bool Zorvane3DEngine::keyReleased(const OgreBites::KeyboardEvent& evt) {
  bool handled = true;
  guarded("keyReleased", [&] {
    // Always cleared, so no key stays down when a text field took the press.
    if (keyboard) keyboard->setKeyDown(evt.keysym.sym, false);
    if (!ImGuiCapture::wantsTextInput()) keyboardManager->HandleKeyboardEvent(evt, ZrvEventEnum::KeyReleased);
    handled = ZrvAppContext::keyReleased(evt);
  });
  return handled;
}

}  // namespace Zorvane3D
