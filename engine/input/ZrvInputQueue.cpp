#include "engine/input/ZrvInputQueue.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace Zorvane3D {

namespace {

// SDL's modifier bits of Ctrl, Alt and GUI (Windows or Command), left and right.
constexpr unsigned kCommandModifiers = 0x0040 | 0x0080 | 0x0100 | 0x0200 | 0x0400 | 0x0800;
// SDL's key codes of the modifier keys themselves (left and right Ctrl,
// Shift, Alt and GUI).
constexpr int kFirstModifierKey = 0x400000E0;
constexpr int kLastModifierKey = 0x400000E7;

bool isMouseEvent(int type) {
  return type == OgreBites::MOUSEMOTION || type == OgreBites::MOUSEBUTTONDOWN || type == OgreBites::MOUSEBUTTONUP ||
         type == OgreBites::MOUSEWHEEL;
}

bool isPointerEvent(int type) {
  return isMouseEvent(type) || type == OgreBites::FINGERDOWN || type == OgreBites::FINGERUP ||
         type == OgreBites::FINGERMOTION;
}

// A key whose press a text field acts on (Backspace, arrows, Ctrl+A...),
// as opposed to one that only types its character.
bool isEditingKey(const OgreBites::KeyboardEvent& key) {
  const int code = key.keysym.sym;
  if (code >= kFirstModifierKey && code <= kLastModifierKey) return false;
  const bool printable = code >= 32 && code < 127;
  return !printable || (key.keysym.mod & kCommandModifiers) != 0;
}

// What one frame has already handed out.
class FrameShare {
 public:
  // Whether `entry` may still go in this frame; records it when it may.
  bool admit(const ZrvInputEvent& entry) {
    const OgreBites::Event& event = entry.event;
    const int type = event.type;
    if (isPointerEvent(type) && pointerChanged) return false;
    const bool fromAgent = entry.source == ZrvInputEvent::Source::Agent;
    switch (type) {
      case OgreBites::MOUSEMOTION:
        agentMoved = agentMoved || fromAgent;
        return true;
      case OgreBites::MOUSEBUTTONDOWN:
      case OgreBites::MOUSEBUTTONUP:
        // ImGui takes a press on a tab (or any item that allows overlap)
        // only where the pointer already hovered an item in the frame
        // before, as a user's pointer rests on what it clicks: an agent's
        // press waits for the frame after the move that took it there.
        if (fromAgent && type == OgreBites::MOUSEBUTTONDOWN && agentMoved) return false;
        if (!changedButtons.insert(event.button.button).second) return false;
        pointerChanged = true;
        return true;
      case OgreBites::FINGERDOWN:
      case OgreBites::FINGERUP:
        // A touch acts as the left button too.
        if (!changedFingers.insert(event.tfinger.fingerId).second) return false;
        pointerChanged = true;
        return true;
      case OgreBites::MOUSEWHEEL:
        if (wheelTaken) return false;
        wheelTaken = true;
        return true;
      case OgreBites::KEYDOWN:
      case OgreBites::KEYUP: {
        const bool repeat = type == OgreBites::KEYDOWN && event.key.repeat != 0;
        if (!repeat && !changedKeys.insert(event.key.keysym.sym).second) return false;
        if (type == OgreBites::KEYDOWN && isEditingKey(event.key)) editingKeyPressed = true;
        return true;
      }
      case OgreBites::TEXTINPUT:
        return !editingKeyPressed;
      default:
        return true;
    }
  }

 private:
  std::set<int> changedButtons;
  std::set<int> changedFingers;
  std::set<int> changedKeys;
  bool pointerChanged = false;
  bool agentMoved = false;
  bool wheelTaken = false;
  bool editingKeyPressed = false;
};

}  // namespace

ZrvInputQueue::ZrvInputQueue() : collector(*this) {}

void ZrvInputQueue::push(const OgreBites::Event& event, ZrvInputEvent::Source source) {
  ZrvInputEvent entry;
  entry.event = event;
  entry.source = source;
  if (event.type == OgreBites::TEXTINPUT) {
    entry.text = event.text.chars ? event.text.chars : "";
    entry.event.text.chars = nullptr;
  }
  push(std::move(entry));
}

void ZrvInputQueue::push(ZrvInputEvent event) {
  // A text event points at its own characters only once delivered: the
  // entry moves until then.
  if (event.event.type == OgreBites::TEXTINPUT) event.event.text.chars = nullptr;
  events.push_back(std::move(event));
}

std::vector<ZrvInputEvent> ZrvInputQueue::takeFrame() {
  std::vector<ZrvInputEvent> share;
  FrameShare frame;
  while (!events.empty()) {
    ZrvInputEvent& next = events.front();
    const int type = next.event.type;
    const bool fromAgent = next.source == ZrvInputEvent::Source::Agent;
    const bool usersMouse = next.source == ZrvInputEvent::Source::Window && isMouseEvent(type);
    if (usersMouse && !agentHeldButtons.empty()) {
      setAside(std::move(next));
      events.pop_front();
      continue;
    }
    if (usersMouse && type == OgreBites::MOUSEBUTTONDOWN && pointerMovedByAgent) {
      // ImGui presses where the last motion left its pointer: the user's
      // pointer is brought back to the press first.
      ZrvInputEvent back;
      back.event.motion.type = OgreBites::MOUSEMOTION;
      back.event.motion.x = next.event.button.x;
      back.event.motion.y = next.event.button.y;
      events.push_front(back);
      continue;
    }
    if (!frame.admit(next)) break;
    // An agent's wheel step moves the pointer to its point first.
    if (type == OgreBites::MOUSEMOTION || (fromAgent && type == OgreBites::MOUSEWHEEL)) pointerMovedByAgent = fromAgent;
    bool agentLetGo = false;
    if (fromAgent && type == OgreBites::MOUSEBUTTONDOWN) agentHeldButtons.insert(next.event.button.button);
    if (fromAgent && type == OgreBites::MOUSEBUTTONUP) {
      agentLetGo = agentHeldButtons.erase(next.event.button.button) > 0 && agentHeldButtons.empty();
    }
    share.push_back(std::move(next));
    events.pop_front();
    // Next frame at the earliest: this one holds the release.
    if (agentLetGo) restoreSetAside();
  }
  for (ZrvInputEvent& entry : share) {
    if (entry.event.type == OgreBites::TEXTINPUT) entry.event.text.chars = entry.text.c_str();
  }
  return share;
}

std::vector<ZrvInputEvent> ZrvInputQueue::takeAgentEvents() {
  std::vector<ZrvInputEvent> taken;
  std::deque<ZrvInputEvent> kept;
  for (ZrvInputEvent& entry : events) {
    if (entry.source == ZrvInputEvent::Source::Window) {
      kept.push_back(std::move(entry));
    } else {
      taken.push_back(std::move(entry));
    }
  }
  events = std::move(kept);
  agentHeldButtons.clear();
  restoreSetAside();
  // Text is handed out pointing at its own characters, as takeFrame does.
  for (ZrvInputEvent& entry : taken) {
    if (entry.event.type == OgreBites::TEXTINPUT) entry.event.text.chars = entry.text.c_str();
  }
  return taken;
}

void ZrvInputQueue::setAside(ZrvInputEvent event) {
  const bool motion = event.event.type == OgreBites::MOUSEMOTION;
  if (motion && !setAsideEvents.empty() && setAsideEvents.back().event.type == OgreBites::MOUSEMOTION) {
    ZrvInputEvent& before = setAsideEvents.back();
    event.event.motion.xrel += before.event.motion.xrel;
    event.event.motion.yrel += before.event.motion.yrel;
    before = std::move(event);
    return;
  }
  setAsideEvents.push_back(std::move(event));
}

void ZrvInputQueue::restoreSetAside() {
  events.insert(events.begin(), std::make_move_iterator(setAsideEvents.begin()),
                std::make_move_iterator(setAsideEvents.end()));
  setAsideEvents.clear();
}

bool ZrvInputQueue::hasAgentEvents() const {
  return std::any_of(events.begin(), events.end(),
                     [](const ZrvInputEvent& entry) { return entry.source != ZrvInputEvent::Source::Window; });
}

bool ZrvInputQueue::Collector::collect(const OgreBites::Event& event) {
  queue.push(event);
  if (queue.onEvent) queue.onEvent();
  return true;
}

bool ZrvInputQueue::Collector::keyPressed(const OgreBites::KeyboardEvent& evt) {
  OgreBites::Event event{};
  event.key = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::keyReleased(const OgreBites::KeyboardEvent& evt) {
  OgreBites::Event event{};
  event.key = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
  OgreBites::Event event{};
  event.motion = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::mousePressed(const OgreBites::MouseButtonEvent& evt) {
  OgreBites::Event event{};
  event.button = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::mouseReleased(const OgreBites::MouseButtonEvent& evt) {
  OgreBites::Event event{};
  event.button = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) {
  OgreBites::Event event{};
  event.wheel = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::textInput(const OgreBites::TextInputEvent& evt) {
  OgreBites::Event event{};
  event.text = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::touchMoved(const OgreBites::TouchFingerEvent& evt) {
  OgreBites::Event event{};
  event.tfinger = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::touchPressed(const OgreBites::TouchFingerEvent& evt) {
  OgreBites::Event event{};
  event.tfinger = evt;
  return collect(event);
}

bool ZrvInputQueue::Collector::touchReleased(const OgreBites::TouchFingerEvent& evt) {
  OgreBites::Event event{};
  event.tfinger = evt;
  return collect(event);
}

}  // namespace Zorvane3D
