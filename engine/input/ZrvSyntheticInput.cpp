/*
 * Plays scripted pointer, key, wheel and text actions as if a user had made them. The queue
 * functions append actions, and pump, called with each frame's time, plays the front one: its
 * opening events first, its closing events once its time is up. Events go into the engine's input
 * queue, except that reset hands owed releases straight to the engine. cursorX and cursorY hold
 * where the pointer will be once all queued actions have played, so later steps can build on them.
 * Markers record what was played and are drawn as a fading overlay.
 */
#include "engine/input/ZrvSyntheticInput.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvKeyboard.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace Zorvane3D {

namespace {

constexpr float kMarkerSeconds = 2.0f;
constexpr float kPointerIdleSeconds = 3.0f;
// These masks hold the left and right bit of a modifier together: 192 is 0x40 | 0x80, 768 is 0x100
// | 0x200 and 3 is 1 | 2. The select-all chord uses the single left bits below.
constexpr std::uint16_t kCtrlMask = 192;
constexpr std::uint16_t kAltMask = 768;
constexpr std::uint16_t kSyntheticShiftMask = 3;
// SDL's left Ctrl and left GUI keys and their modifier bits.
constexpr int kCtrlKey = 0x400000E0;
constexpr int kGuiKey = 0x400000E3;
constexpr std::uint16_t kCtrlKeyMask = 0x0040;
constexpr std::uint16_t kGuiMask = 0x0400;

std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

ImU32 pink(int alpha) { return IM_COL32(255, 40, 170, alpha); }
ImU32 black(int alpha) { return IM_COL32(0, 0, 0, alpha); }

// Each shape is drawn twice, a wider black one under a thinner pink one, so that the outline shows
// on light and dark scenes alike.
void drawCrosshair(ImDrawList* list, ImVec2 at, float s, int alpha) {
  list->AddCircle(at, 6.5f * s, black(alpha), 32, 4.0f * s);
  list->AddCircle(at, 6.5f * s, pink(alpha), 32, 2.0f * s);
  const ImVec2 left(at.x - 9.0f * s, at.y), right(at.x + 9.0f * s, at.y);
  const ImVec2 top(at.x, at.y - 9.0f * s), bottom(at.x, at.y + 9.0f * s);
  list->AddLine(left, right, black(alpha), 3.5f * s);
  list->AddLine(left, right, pink(alpha), 1.5f * s);
  list->AddLine(top, bottom, black(alpha), 3.5f * s);
  list->AddLine(top, bottom, pink(alpha), 1.5f * s);
  list->AddCircleFilled(at, 3.5f * s, black(alpha));
  list->AddCircleFilled(at, 1.5f * s, pink(alpha));
}

}  // namespace

ZrvSyntheticInput::ZrvSyntheticInput(Zorvane3DEngine* engine) : engine(engine) {}

// Only queues the event. The source decides how it is told apart later, also when reset pairs
// presses with releases.
void ZrvSyntheticInput::sendKey(int code, std::uint16_t modifiers, bool down, ZrvInputEvent::Source source) {
  OgreBites::Event event{};
  event.key.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
  event.key.keysym.sym = code;
  event.key.keysym.mod = modifiers;
  engine->getInputQueue().push(event, source);
}

void ZrvSyntheticInput::sendButton(int x, int y, OgreBites::ButtonType button, bool down) {
  OgreBites::Event event{};
  event.button.type = down ? OgreBites::MOUSEBUTTONDOWN : OgreBites::MOUSEBUTTONUP;
  event.button.x = x;
  event.button.y = y;
  event.button.button = static_cast<unsigned char>(button);
  event.button.clicks = 1;
  engine->getInputQueue().push(event, ZrvInputEvent::Source::Agent);
}

void ZrvSyntheticInput::sendMove(int x, int y, int xrel, int yrel) {
  OgreBites::Event event{};
  event.motion.type = OgreBites::MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  engine->getInputQueue().push(event, ZrvInputEvent::Source::Agent);
}

// The amount may be a fraction and the step needs a place, so both travel in the entry's own
// fields beside the OGRE event, of which only the type is set.
void ZrvSyntheticInput::sendWheel(int x, int y, float amount) {
  ZrvInputEvent entry;
  entry.event.wheel.type = OgreBites::MOUSEWHEEL;
  entry.source = ZrvInputEvent::Source::Agent;
  entry.wheelAmount = amount;
  entry.wheelX = x;
  entry.wheelY = y;
  engine->getInputQueue().push(std::move(entry));
}

void ZrvSyntheticInput::sendText(const std::string& text) {
  ZrvInputEvent entry;
  entry.event.text.type = OgreBites::TEXTINPUT;
  entry.source = ZrvInputEvent::Source::AgentTextField;
  entry.text = text;
  engine->getInputQueue().push(std::move(entry));
}

// Cmd counts as Ctrl here, and a key that is no modifier adds no bits.
std::uint16_t ZrvSyntheticInput::modifierOf(const std::string& keyName) {
  if (keyName == "Ctrl" || keyName == "MacCtrl" || keyName == "Cmd") return kCtrlMask;
  if (keyName == "Alt" || keyName == "Opt") return kAltMask;
  if (keyName == "Shift") return kSyntheticShiftMask;
  return 0;
}

// Gives 0 without a keyboard, the same answer as for an unknown name.
std::int32_t ZrvSyntheticInput::keyCodeOf(const std::string& keyName) const {
  const auto keyboard = engine->getKeyboard();
  return keyboard ? keyboard->getKeyCode(keyName) : 0;
}

// The cursor moves on at queueing time, not when the click plays. A sequence queued right after a
// click at (10, 20) therefore starts from there.
void ZrvSyntheticInput::queueClick(int x, int y, OgreBites::ButtonType button, float holdSeconds) {
  Action action;
  action.kind = Click;
  action.startX = action.endX = action.lastX = x;
  action.startY = action.endY = action.lastY = y;
  action.button = button;
  action.duration = holdSeconds;
  action.label = "click " + point(x, y);
  queue.push_back(std::move(action));
  cursorX = x;
  cursorY = y;
}

void ZrvSyntheticInput::queueDrag(int x0, int y0, int x1, int y1, OgreBites::ButtonType button, float seconds) {
  Action action;
  action.kind = Drag;
  // lastX and lastY begin at the start point: the first step of the drag is measured from them,
  // and the release goes out wherever they stand.
  action.startX = action.lastX = x0;
  action.startY = action.lastY = y0;
  action.endX = x1;
  action.endY = y1;
  action.button = button;
  action.duration = seconds;
  action.label = "drag " + point(x0, y0) + " \xE2\x86\x92 " + point(x1, y1);
  queue.push_back(std::move(action));
  cursorX = x1;
  cursorY = y1;
}

void ZrvSyntheticInput::queueScroll(int x, int y, float amount) {
  Action action;
  action.kind = Scroll;
  action.startX = action.endX = action.lastX = x;
  action.startY = action.endY = action.lastY = y;
  action.amount = amount;
  action.label = "scroll";
  queue.push_back(std::move(action));
  cursorX = x;
  cursorY = y;
}

void ZrvSyntheticInput::queueText(const std::string& text, bool selectAll) {
  Action action;
  action.kind = Text;
  action.text = text;
  action.selectAll = selectAll;
  action.label = "type: " + text;
  queue.push_back(std::move(action));
}

// The whole chord is one action, and each of its presses carries the bits of all its modifiers.
// Ctrl, Shift and A give the modifiers 192 | 3 = 195 and the label "Ctrl+Shift+A".
void ZrvSyntheticInput::queueKeys(const std::vector<std::string>& keyNames, float holdSeconds) {
  Action action;
  action.kind = KeyPress;
  action.duration = holdSeconds;
  for (const std::string& name : keyNames) {
    action.keys.push_back(keyCodeOf(name));
    action.modifiers |= modifierOf(name);
    if (!action.label.empty()) action.label += "+";
    action.label += name;
  }
  queue.push_back(std::move(action));
}

// Steps are joined by the cursor. After a click at (10, 20), a move to (50, 60) followed by a
// button down gives a motion between the two points and a press at (50, 60).
void ZrvSyntheticInput::queueSequence(const std::vector<ZrvInputStep>& steps) {
  for (const ZrvInputStep& step : steps) {
    Action action;
    switch (step.op) {
      case 0:
        action.kind = Move;
        action.startX = action.lastX = cursorX;
        action.startY = action.lastY = cursorY;
        action.endX = step.x;
        action.endY = step.y;
        action.duration = step.seconds;
        action.label = "move " + point(step.x, step.y);
        cursorX = step.x;
        cursorY = step.y;
        break;
      case 1:
      case 2:
        action.kind = step.op == 1 ? Down : Up;
        action.startX = action.endX = action.lastX = cursorX;
        // A button step has no place of its own and takes the one the earlier steps lead to.
        action.startY = action.endY = action.lastY = cursorY;
        action.button = step.button;
        action.label = step.op == 1 ? "down" : "up";
        break;
      case 3:
        action.kind = KeyDown;
        action.keys = {keyCodeOf(step.key)};
        action.modifiers = modifierOf(step.key);
        action.label = step.key;
        break;
      case 4:
        action.kind = KeyUp;
        action.keys = {keyCodeOf(step.key)};
        action.label = step.key;
        break;
      case 5: {
        // A zero coordinate means the cursor's own, decided for each axis: with the cursor at (50,
        // 60), a step at (0, 300) scrolls at (50, 300).
        const int x = step.x == 0 ? cursorX : step.x;
        const int y = step.y == 0 ? cursorY : step.y;
        action.kind = Scroll;
        action.startX = action.endX = action.lastX = x;
        action.startY = action.endY = action.lastY = y;
        action.amount = step.amount;
        action.label = "scroll";
        cursorX = x;
        cursorY = y;
        break;
      }
      case 6:
        action.kind = Wait;
        action.duration = step.seconds;
        action.label = "wait";
        break;
      default:
        // The sequence tool makes only the seven ops above; anything else
        // is not an input and is left out.
        continue;
    }
    queue.push_back(std::move(action));
  }
}

// Starts or advances at most one action per call. Start and release never share a call, so even a
// click with no hold time spans two. With a hold of 0.5 s and frames of 0.25 s, the first call
// presses, the second waits and the third releases.
void ZrvSyntheticInput::pump(float frameSeconds) {
  // Comes before the early return, so markers go on fading after the queue has run dry.
  ageMarkers(frameSeconds);
  if (queue.empty()) {
    // Played out with a button still held: the user's own mouse, which
    // waits for that button, takes the pointer back.
    const ZrvInputQueue& input = engine->getInputQueue();
    // Waits until no agent event is left in the input queue, so that the release cannot overtake
    // input still on its way.
    if (input.holdsUsersMouse() && !input.hasAgentEvents()) letGoOfButtons();
    return;
  }
  Action& action = queue.front();
  if (!action.started) {
    action.started = true;
    start(action);
    return;
  }
  action.elapsed += frameSeconds;
  // Runs before the time check, so the last motion lands exactly on the end point and a drag is
  // released there.
  if (action.kind == Drag || action.kind == Move) interpolate(action);
  if (action.elapsed < action.duration) return;
  // Taken off the queue first, so a reset from inside the dispatch does not
  // release it twice.
  const Action done = std::move(queue.front());
  queue.pop_front();
  release(done);
}

// Carries no relative motion, so a jump to a new spot is not reported as pointer travel.
void ZrvSyntheticInput::moveTo(int x, int y) { sendMove(x, y, 0, 0); }

// Sends an action's opening events. For Up, KeyUp, Scroll and Text these are all there is, while
// Down and KeyDown leave something held that a later step, or reset, lets go.
void ZrvSyntheticInput::start(Action& action) {
  switch (action.kind) {
    case KeyPress:
      addMarker(action);
      for (std::int32_t key : action.keys) sendKey(key, action.modifiers, true);
      break;
    case Click:
    case Drag:
      addMarker(action);
      // The pointer arrives before the button goes down, so whatever tracks the pointer knows the
      // spot when the press comes.
      moveTo(action.startX, action.startY);
      sendButton(action.startX, action.startY, action.button, true);
      break;
    case Move:
      moveTo(action.startX, action.startY);
      break;
    case Down:
      addMarker(action);
      moveTo(action.startX, action.startY);
      sendButton(action.startX, action.startY, action.button, true);
      // A button is listed once however often it is pressed, so letting go sends one release for
      // it.
      if (std::find(heldButtons.begin(), heldButtons.end(), action.button) == heldButtons.end()) {
        heldButtons.push_back(action.button);
      }
      // Where the button went down; a later Move draws its drag line from here.
      heldX = action.startX;
      heldY = action.startY;
      break;
    case Up:
      sendButton(action.startX, action.startY, action.button, false);
      std::erase(heldButtons, action.button);
      break;
    case KeyDown:
      addMarker(action);
      for (std::int32_t key : action.keys) {
        sendKey(key, action.modifiers, true);
        heldKeys.push_back(key);
      }
      break;
    case KeyUp:
      for (std::int32_t key : action.keys) {
        // Sent even for a key that is not listed as held; the list only says what reset still has
        // to release.
        sendKey(key, 0, false);
        if (auto held = std::find(heldKeys.begin(), heldKeys.end(), key); held != heldKeys.end()) heldKeys.erase(held);
      }
      break;
    case Scroll:
      sendWheel(action.startX, action.startY, action.amount);
      break;
    case Text:
      addMarker(action);
      // The input queue spreads the chord over frames and types the text
      // once it is let go, as ImGui needs.
      if (action.selectAll) {
        // Both the key and its modifier bit follow ImGui's platform setting. The order is modifier
        // down, A down, A up, modifier up, and the last event carries no bits because nothing is
        // held any more.
        const int modifierKey = selectAllModifierKey();
        const std::uint16_t modifier = modifierKey == kGuiKey ? kGuiMask : kCtrlKeyMask;
        sendKey(modifierKey, modifier, true, ZrvInputEvent::Source::AgentTextField);
        sendKey('a', modifier, true, ZrvInputEvent::Source::AgentTextField);
        sendKey('a', modifier, false, ZrvInputEvent::Source::AgentTextField);
        sendKey(modifierKey, 0, false, ZrvInputEvent::Source::AgentTextField);
      }
      sendText(action.text);
      break;
    // A Wait sends nothing; pump simply lets its time run out.
    default:
      break;
  }
}

// Sends the closing events of the actions that hold something only for their own duration. It
// takes a const action and touches no list, so both pump and reset can use it.
void ZrvSyntheticInput::release(const Action& action) {
  switch (action.kind) {
    case KeyPress:
      // Keys come up in reverse order, so for Ctrl+A the A is let go while Ctrl is still down.
      for (auto key = action.keys.rbegin(); key != action.keys.rend(); ++key) sendKey(*key, 0, false);
      break;
    case Click:
    case Drag:
      // Uses the last point reached, not the planned end, so a drag cut short by reset is released
      // where the pointer really is.
      sendButton(action.lastX, action.lastY, action.button, false);
      break;
    default:
      break;
  }
}

// Places the pointer along the straight line by the share of time used. From x = 100 to 200 over 1
// s, 0.25 s in gives x = 125 and, as the first step, a relative motion of 25. Each step is the
// difference of two rounded positions, so the steps add up to the full distance without drift.
void ZrvSyntheticInput::interpolate(Action& action) {
  // A duration of zero jumps straight to the end and avoids dividing by zero.
  const float t = action.duration <= 0.0f ? 1.0f : std::clamp(action.elapsed / action.duration, 0.0f, 1.0f);
  const int x = static_cast<int>(std::lround(static_cast<float>(action.endX - action.startX) * t + action.startX));
  const int y = static_cast<int>(std::lround(static_cast<float>(action.endY - action.startY) * t + action.startY));
  sendMove(x, y, x - action.lastX, y - action.lastY);
  action.lastX = x;
  action.lastY = y;
  // A Move with a button held is a drag to whoever watches, so it is shown as one, from the point
  // of the press to the pointer.
  if (action.kind == Move && !heldButtons.empty()) {
    pointerMarker = Marker{Drag,
                           static_cast<float>(heldX),
                           static_cast<float>(heldY),
                           static_cast<float>(x),
                           static_cast<float>(y),
                           "drag",
                           kMarkerSeconds,
                           kMarkerSeconds};
    pointerMarkerVisible = true;
  }
}

// With ImGui's Mac behaviour on, text shortcuts use Cmd, which SDL calls the GUI key; otherwise,
// or without an ImGui context, they use Ctrl.
int ZrvSyntheticInput::selectAllModifierKey() {
  return ImGui::GetCurrentContext() && ImGui::GetIO().ConfigMacOSXBehaviors ? kGuiKey : kCtrlKey;
}

// Writes text and the select-all chord directly into ImGui's input state. Without a context, or
// for another kind of event, it does nothing.
void ZrvSyntheticInput::deliverToTextField(const ZrvInputEvent& entry) {
  if (!ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  const OgreBites::Event& event = entry.event;
  if (event.type == OgreBites::TEXTINPUT) {
    io.AddInputCharactersUTF8(entry.text.c_str());
    return;
  }
  if (event.type != OgreBites::KEYDOWN && event.type != OgreBites::KEYUP) return;
  const bool down = event.type == OgreBites::KEYDOWN;
  // Only the select-all chord travels this way.
  switch (event.key.keysym.sym) {
    case kGuiKey:
      io.KeySuper = down;
      break;
    case kCtrlKey:
      io.KeyCtrl = down;
      break;
    case 'a':
      // KeyMap turns ImGui's own key into an index into KeysDown and holds -1 for an unmapped key,
      // so the index is checked against both ends of the array before the write.
      if (const int a = io.KeyMap[ImGuiKey_A]; a >= 0 && a < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[a] = down;
      break;
    default:
      break;
  }
}

void ZrvSyntheticInput::addMarker(const Action& action) {
  Marker marker{action.kind,
                static_cast<float>(action.startX),
                static_cast<float>(action.startY),
                static_cast<float>(action.endX),
                static_cast<float>(action.endY),
                action.label,
                kMarkerSeconds,
                kMarkerSeconds};
  // The pointer marker is a separate copy because it fades by idle time, while those in the list
  // fade by age. It is taken before the marker is moved into the list.
  if (action.kind == Click || action.kind == Drag || action.kind == Down) {
    pointerMarker = marker;
    pointerMarkerVisible = true;
    idleSeconds = 0.0f;
  }
  markers.push_back(std::move(marker));
}

void ZrvSyntheticInput::ageMarkers(float frameSeconds) {
  for (Marker& marker : markers) marker.remainingSeconds -= frameSeconds;
  std::erase_if(markers, [](const Marker& marker) { return marker.remainingSeconds <= 0.0f; });
  // Idle time counts only while the queue is empty, so the pointer stays visible through a long
  // wait between queued actions and goes three seconds after the last one.
  if (pointerMarkerVisible && queue.empty()) {
    idleSeconds += frameSeconds;
    if (idleSeconds >= kPointerIdleSeconds) pointerMarkerVisible = false;
  }
}

// Stops playback at once without leaving keys or buttons held. It first queues the releases still
// owed, then forgets all its own state, and last takes the agent's events back from the input
// queue and delivers the releases that matter.
void ZrvSyntheticInput::reset() {
  // What the playing action and the held keys and button still owe is queued
  // behind the rest, so that it goes out below in order with it.
  if (!queue.empty() && queue.front().started) release(queue.front());
  letGoOfButtons();
  for (std::int32_t key : heldKeys) sendKey(key, 0, false);
  heldKeys.clear();
  queue.clear();
  markers.clear();
  pointerMarkerVisible = false;
  // Everything is forgotten before any delivery, so a reset that a release
  // sets off finds nothing left to release.
  deliverReleases(engine->getInputQueue().takeAgentEvents());
}

// Queues the releases at the cursor and then empties the list, so a second call sends nothing.
// When pump calls this the queue is empty, so the cursor is where the last pointer action was to
// end.
void ZrvSyntheticInput::letGoOfButtons() {
  for (OgreBites::ButtonType button : heldButtons) sendButton(cursorX, cursorY, button, false);
  heldButtons.clear();
}

void ZrvSyntheticInput::deliverReleases(const std::vector<ZrvInputEvent>& taken) {
  // A press delivered earlier gets its release now, even one an action
  // queued as it finished this frame (else ImGui, the game and the panels
  // keep the key or button held); a press still queued goes with its
  // release, and everything else is dropped.
  const auto heldBy = [](const ZrvInputEvent& entry) {
    const OgreBites::Event& event = entry.event;
    const bool key = event.type == OgreBites::KEYDOWN || event.type == OgreBites::KEYUP;
    // Identifies what is held by source, kind and code. The flag keeps a key code from matching an
    // equal button number, and the source keeps the A of the select-all chord apart from an A sent
    // as an ordinary key.
    return std::tuple{entry.source, key, key ? event.key.keysym.sym : int{event.button.button}};
  };
  // Presses met so far whose release has not been met. For A down, A up, Ctrl up, the first two
  // cancel out and only the Ctrl release is delivered, as its press had left the queue earlier.
  std::set<std::tuple<ZrvInputEvent::Source, bool, int>> pressedInQueue;
  for (const ZrvInputEvent& entry : taken) {
    const int type = entry.event.type;
    // A repeat is no new press: the key went down earlier, so its release must not be cancelled by
    // it.
    if ((type == OgreBites::KEYDOWN && entry.event.key.repeat == 0) || type == OgreBites::MOUSEBUTTONDOWN) {
      pressedInQueue.insert(heldBy(entry));
    } else if (type == OgreBites::KEYUP || type == OgreBites::MOUSEBUTTONUP) {
      // erase returns how many entries it removed. 0 means the press is not in this list, so the
      // release goes out; 1 uses the press up, and a further release would need one of its own.
      if (pressedInQueue.erase(heldBy(entry)) == 0) engine->deliverInput(entry);
    }
  }
}

void ZrvSyntheticInput::drawMarkers() const {
  if (markers.empty() && !pointerMarkerVisible) return;
  if (!ImGui::GetCurrentContext()) return;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Sizes are meant for a display 1280 wide and grow with it: 1920 gives 1.5, while narrower
  // displays stay at 1.
  const float s = std::max(1.0f, display.x / 1280.0f);

  if (pointerMarkerVisible) {
    // Falls from 1 to 0 over the idle time; after 1.5 of the 3 seconds it is 0.5, which gives an
    // alpha of 102.
    const float h = std::clamp(1.0f - idleSeconds / kPointerIdleSeconds, 0.0f, 1.0f);
    const int alpha = static_cast<int>(204.0f * h);
    const ImVec2 from(pointerMarker.startX, pointerMarker.startY);
    const ImVec2 to(pointerMarker.endX, pointerMarker.endY);
    if (pointerMarker.kind == Drag) {
      const int lineAlpha = static_cast<int>(180.0f * h);
      list->AddLine(from, to, black(lineAlpha), 4.0f * s);
      list->AddLine(from, to, pink(lineAlpha), 2.0f * s);
    }
    drawCrosshair(list, pointerMarker.kind == Drag ? to : from, s, alpha);
  }

  for (const Marker& marker : markers) {
    // The share of life left, from 1 down to 0; a lifetime of zero would divide by zero and counts
    // as full.
    const float o =
        marker.lifetimeSeconds > 0.0f ? std::clamp(marker.remainingSeconds / marker.lifetimeSeconds, 0.0f, 1.0f) : 1.0f;
    const int alpha = static_cast<int>(220.0f * o);
    // Key and text actions have no place on the screen, so their label is shown in a box centred
    // near the top.
    if (marker.kind == KeyPress || marker.kind == KeyDown || marker.kind == Text) {
      const ImVec2 textSize = ImGui::CalcTextSize(marker.label.c_str());
      const float centre = display.x / 2.0f;
      const float top = 0.12f * display.y;
      const ImVec2 min(centre - textSize.x / 2.0f - 12.0f * s, top - 8.0f * s);
      const ImVec2 max(centre + textSize.x / 2.0f + 12.0f * s, top + textSize.y + 8.0f * s);
      list->AddRectFilled(min, max, pink(alpha), 5.0f * s);
      list->AddRect(min, max, black(alpha), 5.0f * s, 0, 2.0f * s);
      // The text is a little more opaque than its box so that it stays readable while fading; a
      // fresh marker would reach 220 + 40 = 260, hence the cap at 255.
      list->AddText(ImVec2(centre - textSize.x / 2.0f, top), IM_COL32(255, 255, 255, std::min(alpha + 40, 255)),
                    marker.label.c_str());
    } else {
      const ImVec2 at = marker.kind == Drag ? ImVec2(marker.endX, marker.endY) : ImVec2(marker.startX, marker.startY);
      // The ring widens as it fades, from 12 at the start through 38 at half its life towards 64,
      // times the display scale.
      const float radius = (12.0f + 52.0f * (1.0f - o)) * s;
      list->AddCircle(at, radius, black(alpha), 32, 6.0f * s);
      list->AddCircle(at, radius, pink(alpha), 32, 4.0f * s);
    }
  }
}

}  // namespace Zorvane3D
