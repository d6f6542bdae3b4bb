// The engine's synthetic input: the checked entry points agents queue
// through, and the dispatch of single injected events.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvPanelCapture.h"
#include "engine/input/ZrvSyntheticInput.h"

#include <cmath>

namespace Zorvane3D {

namespace {

// Frames during which the input counts as the agent's.
constexpr std::int32_t kSyntheticFrames = 4;

// Returns false in every case, so an entry point can set the message and leave in one statement.
// On success the caller's error string is not touched.
bool refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

// Until this has run, the queueSynthetic calls refuse. A second call keeps the existing object,
// and with it whatever is still queued.
void Zorvane3DEngine::enableInputSimulation() {
  if (!syntheticInput) syntheticInput = std::make_shared<ZrvSyntheticInput>(this);
}

bool Zorvane3DEngine::isSyntheticInputActive() const {
  // A finished action's release still waits in the input queue until the
  // next frame's start: the input is done only once that is delivered.
  return (syntheticInput && syntheticInput->isActive()) || inputQueue->hasAgentEvents();
}

// True means the click was queued, not that it has happened; isSyntheticInputActive() tells when
// it is done. The position and hold time are passed on unchecked.
bool Zorvane3DEngine::queueSyntheticClick(int x, int y, OgreBites::ButtonType button, float holdSeconds,
                                          std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  syntheticInput->queueClick(x, y, button, holdSeconds);
  return true;
}

bool Zorvane3DEngine::queueSyntheticDrag(int x0, int y0, int x1, int y1, OgreBites::ButtonType button, float seconds,
                                         std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  syntheticInput->queueDrag(x0, y0, x1, y1, button, seconds);
  return true;
}

bool Zorvane3DEngine::queueSyntheticScroll(int x, int y, float amount, std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  if (amount == 0.0f) return refuse(error, "Provide a non-zero scroll amount.");
  syntheticInput->queueScroll(x, y, amount);
  return true;
}

// With selectAll the text replaces what the focused field holds, so "hi" over "abc" leaves "hi";
// without it the text goes in at the cursor.
bool Zorvane3DEngine::queueSyntheticText(const std::string& text, bool selectAll, std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  if (text.empty()) return refuse(error, "Provide text to type.");
  syntheticInput->queueText(text, selectAll);
  return true;
}

// Checks the whole sequence before queueing anything, so an unknown key in the last step does not
// leave the earlier ones played.
bool Zorvane3DEngine::queueSyntheticSequence(const std::vector<ZrvInputStep>& steps, std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  if (steps.empty()) return refuse(error, "Provide at least one step.");
  for (const ZrvInputStep& step : steps) {
    // Ops 3 and 4 are the ones that name a key; steps with other ops are not checked here. A key
    // code of 0 means the name is unknown.
    const bool keyStep = step.op == 3 || step.op == 4;
    if (keyStep && (!keyboard || keyboard->getKeyCode(step.key) == 0)) {
      return refuse(error, "Unknown key name: " + step.key);
    }
  }
  syntheticInput->queueSequence(steps);
  return true;
}

bool Zorvane3DEngine::queueSyntheticKeys(const std::vector<std::string>& keyNames, float holdSeconds,
                                         std::string& error) {
  if (!syntheticInput) return refuse(error, "Synthetic input is unavailable.");
  if (keyNames.empty()) return refuse(error, "Provide at least one key name.");
  for (const std::string& name : keyNames) {
    // Without a keyboard no name can be resolved, so that case is refused as an unknown key too.
    // As with sequences, one bad name keeps the whole chord from being queued.
    if (!keyboard || keyboard->getKeyCode(name) == 0) return refuse(error, "Unknown key name: " + name);
  }
  syntheticInput->queueKeys(keyNames, holdSeconds);
  return true;
}

// Routes a queued event by its source. Window events go to the base class, text-field events to
// ZrvSyntheticInput, and the agent's own events are unpacked below into the matching dispatch
// call. Agent events of other types are dropped.
void Zorvane3DEngine::deliverInput(const ZrvInputEvent& entry) {
  const OgreBites::Event& event = entry.event;
  switch (entry.source) {
    case ZrvInputEvent::Source::Window:
      ZrvAppContext::deliverInput(entry);
      return;
    case ZrvInputEvent::Source::AgentTextField:
      ZrvSyntheticInput::deliverToTextField(entry);
      return;
    case ZrvInputEvent::Source::Agent:
      break;
  }
  switch (event.type) {
    case OgreBites::KEYDOWN:
    case OgreBites::KEYUP:
      dispatchSyntheticKey(event.key.keysym.sym, event.key.keysym.mod, event.type == OgreBites::KEYDOWN);
      break;
    case OgreBites::MOUSEMOTION:
      dispatchSyntheticMouseMove(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
      break;
    case OgreBites::MOUSEBUTTONDOWN:
    case OgreBites::MOUSEBUTTONUP:
      dispatchSyntheticMouseButton(event.button.x, event.button.y, static_cast<OgreBites::ButtonType>(event.button.button),
                                   event.type == OgreBites::MOUSEBUTTONDOWN);
      break;
    case OgreBites::MOUSEWHEEL:
      // The wheel's position and fractional amount come from the entry itself, as an OgreBites
      // wheel event has no position and counts in whole steps.
      dispatchSyntheticMouseWheel(entry.wheelX, entry.wheelY, entry.wheelAmount);
      break;
    default:
      break;
  }
}

void Zorvane3DEngine::dispatchSyntheticKey(int keyCode, unsigned short modifiers, bool down) {
  OgreBites::KeyboardEvent event{};
  event.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
  event.keysym.sym = keyCode;
  event.keysym.mod = modifiers;
  event.repeat = 0;
  // Set before the handlers run, so that code they call already sees the input as the agent's.
  syntheticInputFrames = kSyntheticFrames;
  // Through the virtual handlers, so a host's own handling sees it too.
  if (down) {
    keyPressed(event);
  } else {
    keyReleased(event);
  }
}

// Offers the event to ImGui, then to the panels, then to the game's mouse manager. A press that a
// panel takes stops there and never marks the button as down. With the mouse locked, the panels
// and the button state are left out and the event goes from ImGui straight to the mouse manager.
void Zorvane3DEngine::dispatchSyntheticMouseButton(int x, int y, OgreBites::ButtonType button, bool down) {
  syntheticInputFrames = kSyntheticFrames;
  OgreBites::MouseButtonEvent event{};
  event.type = down ? OgreBites::MOUSEBUTTONDOWN : OgreBites::MOUSEBUTTONUP;
  event.x = x;
  event.y = y;
  event.button = static_cast<unsigned char>(button);
  event.clicks = 1;
  // No full-screen gate and no listener chain beyond ImGui.
  const bool locked = mouseManager->isMouseLocked();
  ZrvPanelCapture& panels = getPanelCapture();
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  if (down) {
    sendImGuiMousePressed(event);
    if (!locked) {
      if (panels.press(button, fx, fy)) return;
      mouseManager->setMouseButtonDown(button, true);
    }
    mouseManager->HandleMousePressEvent(event, ZrvEventEnum::MousePressed, true);
  } else {
    sendImGuiMouseReleased(event);
    if (!locked) {
      // Cleared before the panels are asked: a panel that takes the release returns early, and the
      // button would otherwise stay down for the game.
      mouseManager->setMouseButtonDown(button, false);
      if (panels.release(button, fx, fy)) return;
    }
    mouseManager->HandleMousePressEvent(event, ZrvEventEnum::MouseReleased, false);
  }
}

// Unlike the key, button and wheel dispatch, a move alone does not restart the count of synthetic
// frames.
void Zorvane3DEngine::dispatchSyntheticMouseMove(int x, int y, int xrel, int yrel) {
  OgreBites::MouseMotionEvent event{};
  event.type = OgreBites::MOUSEMOTION;
  event.x = x;
  event.y = y;
  event.xrel = xrel;
  event.yrel = yrel;
  sendImGuiMouseMoved(event);
  // The lock is tested first, so a locked mouse's motion is never offered to the panels and goes
  // to the mouse manager.
  if (mouseManager->isMouseLocked() || !getPanelCapture().move(static_cast<float>(x), static_cast<float>(y))) {
    mouseManager->HandleMouseMoveEvent(event);
  }
}

void Zorvane3DEngine::dispatchSyntheticMouseWheel(int x, int y, float amount) {
  syntheticInputFrames = kSyntheticFrames;
  // Wheel events carry no position, so the pointer is moved to the spot first; the zero deltas
  // keep this from counting as relative motion.
  dispatchSyntheticMouseMove(x, y, 0, 0);
  // Rounds to whole steps, halves away from zero: -2.6 gives three steps of -1 for ImGui and one
  // event of -3 for the mouse manager. An amount of 0.4 gives no steps, so only the move above
  // takes effect.
  const long steps = std::lround(std::fabs(amount));
  if (steps == 0) return;
  OgreBites::MouseWheelEvent step{};
  step.type = OgreBites::MOUSEWHEEL;
  step.y = amount >= 0.0f ? 1 : -1;
  for (long i = 0; i < steps; ++i) sendImGuiMouseWheel(step);
  if (getPanelCapture().wheel()) return;
  OgreBites::MouseWheelEvent wheel{};
  wheel.type = OgreBites::MOUSEWHEEL;
  wheel.y = static_cast<int>(std::lround(amount));
  mouseManager->HandleMouseWheelEvent(wheel);
}

}  // namespace Zorvane3D
