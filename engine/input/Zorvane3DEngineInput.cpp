// The engine's input handlers: the full-screen click gate, the game's mouse
// and key state and the bus events, respecting the mouse lock and what the
// panels take, before the context offers the event to the listener chain.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvFullscreenManager.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvKeyCapture.h"
#include "engine/input/ZrvKeyboardManager.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvPanelCapture.h"
#include "utils/core/ZrvGuarded.h"

#include <algorithm>

namespace Zorvane3D {

bool Zorvane3DEngine::mousePressed(const OgreBites::MouseButtonEvent& evt) {
  bool handled = true;
  guarded("mousePressed", [&] {
    // The user's own press: what the input sets off from the next frame on
    // is the user's, even right after an agent's release that it waited for.
    syntheticInputFrames = std::min(syntheticInputFrames, 1);
    // The press that took the window back to full screen is not the game's.
    if (fullscreenManager && fullscreenManager->consumePendingFullscreenClick()) return;
    if (mouseManager->isMouseLocked()) {
      mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MousePressed, true);
      return;
    }
    // Judged where the press is, not where the pointer was last frame.
    if (!getPanelCapture().press(evt.button, static_cast<float>(evt.x), static_cast<float>(evt.y))) {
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
      getPanelCapture().release(evt.button, static_cast<float>(evt.x), static_cast<float>(evt.y));
      mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MouseReleased, false);
    } else {
      // Always cleared, so no button stays down after a release over a panel.
      mouseManager->setMouseButtonDown(static_cast<OgreBites::ButtonType>(evt.button), false);
      // The release goes where its press went.
      if (!getPanelCapture().release(evt.button, static_cast<float>(evt.x), static_cast<float>(evt.y))) {
        mouseManager->HandleMousePressEvent(evt, ZrvEventEnum::MouseReleased, false);
      }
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
    if (!getPanelCapture().move(static_cast<float>(evt.x), static_cast<float>(evt.y))) {
      mouseManager->HandleMouseMoveEvent(evt);
    }
    handled = ZrvAppContext::mouseMoved(evt);
  });
  return handled;
}

bool Zorvane3DEngine::mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) {
  bool handled = true;
  guarded("mouseWheelRolled", [&] {
    if (!getPanelCapture().wheel()) mouseManager->HandleMouseWheelEvent(evt);
    handled = ZrvAppContext::mouseWheelRolled(evt);
  });
  return handled;
}

bool Zorvane3DEngine::keyPressed(const OgreBites::KeyboardEvent& evt) {
  bool handled = true;
  guarded("keyPressed", [&] {
    // A key typed into a text field is not the game's, nor is the Escape
    // that cancels a dialog; a game keeps its keys while an ImGui window
    // merely has focus.
    if (!getKeyCapture().press(evt.keysym.sym, evt.repeat != 0)) {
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
    // The release goes where its press went.
    if (!getKeyCapture().release(evt.keysym.sym)) keyboardManager->HandleKeyboardEvent(evt, ZrvEventEnum::KeyReleased);
    handled = ZrvAppContext::keyReleased(evt);
  });
  return handled;
}

}  // namespace Zorvane3D
