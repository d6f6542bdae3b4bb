// The application context's input: the listener chain, the input handlers
// that stamp activity and offer events to it, touch as a left mouse button
// with touch-look, and the direct path into ImGui.
#include "engine/app/ZrvAppContext.h"

#include "engine/input/TouchTracker.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvMouseManager.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/storage/TimeUtils.h"

#include <Bites/OgreImGuiInputListener.h>
#include <OgreRenderWindow.h>

#include <algorithm>

namespace Zorvane3D {

// The list is what gets edited and the chain is built from it, so every change to the list must
// end here or dispatch will not notice it. A new chain object replaces the old one, which is never
// altered in place.
void ZrvAppContext::rebuildChain() {
  // The chain that is dispatching keeps its own copy until it is done.
  inputChain = std::make_shared<OgreBites::InputListenerChain>(inputListeners);
}

// Listeners are offered events in the order they were added. Null entries are skipped and
// duplicates are kept, so a listener added twice hears an event twice. The list holds bare
// pointers: a listener must be removed before it is destroyed.
void ZrvAppContext::addListenersToChain(std::vector<OgreBites::InputListener*> listeners) {
  for (OgreBites::InputListener* listener : listeners) {
    if (listener) inputListeners.push_back(listener);
  }
  rebuildChain();
}

void ZrvAppContext::addListenerToChain(OgreBites::InputListener* listener) {
  if (!listener) return;
  inputListeners.push_back(listener);
  rebuildChain();
}

// Removes every entry of this listener, however often it was added. An unknown one changes
// nothing.
void ZrvAppContext::removeListenerFromChain(OgreBites::InputListener* listener) {
  std::erase(inputListeners, listener);
  rebuildChain();
}

void ZrvAppContext::setupInputChain() {
  guarded("setupInputChain", [this] {
    // The trays come first, so an event they handle does not reach ImGui. The ImGui listener must
    // exist by now: a null one is skipped without a message and is not picked up later.
    addListenersToChain({trayManager, imguiInputListener.get()});
  });
}

bool ZrvAppContext::frameStarted(const Ogre::FrameEvent&) {
  // Polling comes first so that input it puts in the queue reaches the listeners in this same
  // frame. Returning false would end OGRE's rendering loop.
  pollEvents();
  deliverQueuedInput();
  return true;
}

void ZrvAppContext::deliverQueuedInput() {
  for (const ZrvInputEvent& entry : inputQueue->takeFrame()) deliverInput(entry);
}

void ZrvAppContext::deliverInput(const ZrvInputEvent& entry) {
  // Entries from other sources are left out here and do not reach the handlers below.
  if (entry.source != ZrvInputEvent::Source::Window) return;
  const OgreBites::Event& event = entry.event;
  // The event's data is a union, so the type decides which member may be read. Whether a handler
  // reports the event as handled is not used here.
  switch (event.type) {
    case OgreBites::KEYDOWN:
      keyPressed(event.key);
      break;
    case OgreBites::KEYUP:
      keyReleased(event.key);
      break;
    case OgreBites::MOUSEMOTION:
      mouseMoved(event.motion);
      break;
    case OgreBites::MOUSEBUTTONDOWN:
      mousePressed(event.button);
      break;
    case OgreBites::MOUSEBUTTONUP:
      mouseReleased(event.button);
      break;
    case OgreBites::MOUSEWHEEL:
      mouseWheelRolled(event.wheel);
      break;
    case OgreBites::TEXTINPUT:
      textInput(event.text);
      break;
    case OgreBites::FINGERDOWN:
      touchPressed(event.tfinger);
      break;
    case OgreBites::FINGERUP:
      touchReleased(event.tfinger);
      break;
    case OgreBites::FINGERMOTION:
      touchMoved(event.tfinger);
      break;
    default:
      break;
  }
}

// A monotonic clock does not jump when the system time is changed, so differences between stamps
// stay meaningful.
void ZrvAppContext::markInputActivity() { lastInputActivityMs = TimeUtils::monotonicMs(); }

// Shared path of the key, mouse and text handlers. The result starts as true, so if a listener
// throws, the guard logs the error under the operation's name and the event counts as handled.
template <class Event, class Handler>
bool ZrvAppContext::offerToChain(const char* operation, const Event& evt, Handler handler) {
  bool handled = true;
  guarded(operation, [&] {
    // Stamped before dispatch, so an event that nobody handles, or on which a listener throws,
    // still counts as activity.
    markInputActivity();
    // The copied pointer keeps this chain alive to the end of the call, even if a listener adds or
    // removes listeners and so replaces inputChain.
    const auto chain = inputChain;
    handled = handler(*chain, evt);
  });
  return handled;
}

bool ZrvAppContext::keyPressed(const OgreBites::KeyboardEvent& evt) {
  return offerToChain("keyPressed", evt, [](auto& chain, const auto& e) { return chain.keyPressed(e); });
}

bool ZrvAppContext::keyReleased(const OgreBites::KeyboardEvent& evt) {
  return offerToChain("keyReleased", evt, [](auto& chain, const auto& e) { return chain.keyReleased(e); });
}

bool ZrvAppContext::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
  return offerToChain("mouseMoved", evt, [](auto& chain, const auto& e) { return chain.mouseMoved(e); });
}

bool ZrvAppContext::mousePressed(const OgreBites::MouseButtonEvent& evt) {
  return offerToChain("mousePressed", evt, [](auto& chain, const auto& e) { return chain.mousePressed(e); });
}

bool ZrvAppContext::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
  return offerToChain("mouseReleased", evt, [](auto& chain, const auto& e) { return chain.mouseReleased(e); });
}

bool ZrvAppContext::mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) {
  return offerToChain("mouseWheelRolled", evt, [](auto& chain, const auto& e) { return chain.mouseWheelRolled(e); });
}

bool ZrvAppContext::textInput(const OgreBites::TextInputEvent& evt) {
  return offerToChain("textInput", evt, [](auto& chain, const auto& e) { return chain.textInput(e); });
}

namespace {

// The touch tracker's position of the finger, truncated toward zero.
void followFinger(const OgreBites::TouchFingerEvent& evt) {
  ImVec2 position;
  // A finger the tracker does not know leaves the mouse position as it was.
  if (TouchTracker::getInstance()->getTouchById(evt.fingerId, position)) {
    ZrvMouseManager::getInstance()->setMousePosition(static_cast<int>(position.x), static_cast<int>(position.y));
  }
}

}  // namespace

// The tracker must be told first, because followFinger asks it for the position. Button and
// position are set before the chain runs, so listeners already find the mouse at the finger.
// Touch-look comes last, and is not reached if a listener throws.
bool ZrvAppContext::touchPressed(const OgreBites::TouchFingerEvent& evt) {
  bool handled = true;
  guarded("touchPressed", [&] {
    markInputActivity();
    TouchTracker::getInstance()->handleTouchPressed(evt);
    auto mouse = ZrvMouseManager::getInstance();
    // While the mouse is locked the on-screen controls own the buttons.
    if (!mouse->isRelativeMode()) mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
    followFinger(evt);
    const auto chain = inputChain;
    handled = chain->touchPressed(evt);
    if (!mWindows.empty() && mWindows.front().render) {
      const auto width = static_cast<int>(mWindows.front().render->getWidth());
      const auto height = static_cast<int>(mWindows.front().render->getHeight());
      // Touch coordinates are fractions of the window: in one of 1280 by 720, a touch at 0.5, 0.25
      // becomes pixel 640, 180. With no render window this step is skipped.
      mouse->touchLookPressed(evt.fingerId, static_cast<int>(static_cast<float>(width) * evt.x),
                              static_cast<int>(static_cast<float>(height) * evt.y), width);
    }
  });
  return handled;
}

// The button and touch-look are let go before the chain runs, so a listener that throws cannot
// leave them held. The mouse position is not updated and stays where the last press or move put
// it.
bool ZrvAppContext::touchReleased(const OgreBites::TouchFingerEvent& evt) {
  bool handled = true;
  guarded("touchReleased", [&] {
    markInputActivity();
    TouchTracker::getInstance()->handleTouchReleased(evt);
    auto mouse = ZrvMouseManager::getInstance();
    if (!mouse->isRelativeMode()) mouse->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    mouse->touchLookReleased(evt.fingerId);
    const auto chain = inputChain;
    handled = chain->touchReleased(evt);
  });
  return handled;
}

// Unlike a press, touch-look is served before the chain here, so it follows the finger even when a
// listener throws. The button state is not touched.
bool ZrvAppContext::touchMoved(const OgreBites::TouchFingerEvent& evt) {
  bool handled = true;
  guarded("touchMoved", [&] {
    markInputActivity();
    TouchTracker::getInstance()->handleTouchMoved(evt);
    followFinger(evt);
    if (!mWindows.empty() && mWindows.front().render) {
      const auto width = static_cast<float>(mWindows.front().render->getWidth());
      const auto height = static_cast<float>(mWindows.front().render->getHeight());
      ZrvMouseManager::getInstance()->touchLookMoved(evt.fingerId, static_cast<int>(width * evt.x),
                                                     static_cast<int>(height * evt.y));
    }
    const auto chain = inputChain;
    handled = chain->touchMoved(evt);
  });
  return handled;
}

// This and the other sendImGui methods bypass the chain: they stamp no activity, and an exception
// from the listener reaches the caller. Before ImGui is set up they return false.
bool ZrvAppContext::sendImGuiMouseMoved(const OgreBites::MouseMotionEvent& evt) {
  return imguiInputListener && imguiInputListener->mouseMoved(evt);
}

bool ZrvAppContext::sendImGuiMousePressed(const OgreBites::MouseButtonEvent& evt) {
  return imguiInputListener && imguiInputListener->mousePressed(evt);
}

bool ZrvAppContext::sendImGuiMouseReleased(const OgreBites::MouseButtonEvent& evt) {
  return imguiInputListener && imguiInputListener->mouseReleased(evt);
}

bool ZrvAppContext::sendImGuiMouseWheel(const OgreBites::MouseWheelEvent& evt) {
  return imguiInputListener && imguiInputListener->mouseWheelRolled(evt);
}

bool ZrvAppContext::sendImGuiTouchMoved(const OgreBites::TouchFingerEvent& evt) {
  return imguiInputListener && imguiInputListener->touchMoved(evt);
}

bool ZrvAppContext::sendImGuiTouchPressed(const OgreBites::TouchFingerEvent& evt) {
  return imguiInputListener && imguiInputListener->touchPressed(evt);
}

bool ZrvAppContext::sendImGuiTouchReleased(const OgreBites::TouchFingerEvent& evt) {
  return imguiInputListener && imguiInputListener->touchReleased(evt);
}

}  // namespace Zorvane3D
