#pragma once

#include <OgreInput.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

// One input event on its way from the window (or an agent) to the program.
struct ZrvInputEvent {
  // Who made it: the user through the window, an agent through the engine's
  // synthetic paths, or an agent's keys and text meant for ImGui's text
  // fields alone (never the game's key state or the bus).
  enum class Source { Window, Agent, AgentTextField };

  OgreBites::Event event{};
  Source source = Source::Window;
  // A text event's characters, owned here (SDL's buffer is gone by the time
  // the event is delivered); event.text.chars points at them on delivery.
  std::string text;
  // An agent's wheel step: its amount (whole steps or not) and its point.
  float wheelAmount = 0.0f;
  int wheelX = 0;
  int wheelY = 0;
};

// Every mouse-button, key, wheel, touch and text event of the window and of
// agents, kept in order and handed out frame by frame so that ImGui, which
// reads button and key state once a frame, sees each transition: in one
// frame a button or key changes state at most once, a pointer event after a
// button change waits for the next frame (ImGui sees a press at the point
// where it happened), one wheel step is taken a frame, and text typed after
// an editing key (Backspace, Ctrl+A...) waits for the next frame (ImGui types
// a frame's text before it applies that frame's keys). Whatever waits keeps
// everything behind it waiting, so the order never changes. While an agent
// holds a mouse button, the window's mouse events are set aside, so the
// agent's click or drag is played where it was aimed; they are handed out,
// in order, once the agent lets go. A press of the user's with the pointer
// where an agent left it goes where the user's pointer is. Main thread.
class ZrvInputQueue {
 public:
  ZrvInputQueue();

  // Appends an event; a text event's characters are copied.
  void push(const OgreBites::Event& event, ZrvInputEvent::Source source = ZrvInputEvent::Source::Window);
  void push(ZrvInputEvent event);
  // This frame's share, in order, taken off the queue.
  std::vector<ZrvInputEvent> takeFrame();
  std::size_t size() const { return events.size(); }
  bool empty() const { return events.empty(); }
  // Takes off what agents queued (their playback was reset), in order; the
  // user's events stay. The agents hold nothing any more: their releases
  // are the caller's to deliver.
  std::vector<ZrvInputEvent> takeAgentEvents();
  // Whether an agent's event still waits to be delivered.
  bool hasAgentEvents() const;
  // Whether the user's mouse events wait for a button an agent holds.
  bool holdsUsersMouse() const { return !setAsideEvents.empty(); }

  // The window's listener: what the window hands over goes into the queue
  // (and `onEvent` runs, for the input time) instead of being handled at once.
  OgreBites::InputListener& windowListener() { return collector; }
  void setOnEvent(std::function<void()> callback) { onEvent = std::move(callback); }

 private:
  struct Collector : OgreBites::InputListener {
    explicit Collector(ZrvInputQueue& queue) : queue(queue) {}
    bool keyPressed(const OgreBites::KeyboardEvent& evt) override;
    bool keyReleased(const OgreBites::KeyboardEvent& evt) override;
    bool mouseMoved(const OgreBites::MouseMotionEvent& evt) override;
    bool mousePressed(const OgreBites::MouseButtonEvent& evt) override;
    bool mouseReleased(const OgreBites::MouseButtonEvent& evt) override;
    bool mouseWheelRolled(const OgreBites::MouseWheelEvent& evt) override;
    bool textInput(const OgreBites::TextInputEvent& evt) override;
    bool touchMoved(const OgreBites::TouchFingerEvent& evt) override;
    bool touchPressed(const OgreBites::TouchFingerEvent& evt) override;
    bool touchReleased(const OgreBites::TouchFingerEvent& evt) override;
    bool collect(const OgreBites::Event& event);
    ZrvInputQueue& queue;
  };

  // Keeps the window's mouse event from the pointer while an agent holds a button.
  void setAside(ZrvInputEvent event);
  // The user's mouse counts again: what was set aside goes first.
  void restoreSetAside();

  std::deque<ZrvInputEvent> events;
  // Buttons an agent pressed, as handed out, and has not let go.
  std::set<int> agentHeldButtons;
  // The window's mouse events while an agent held a button, in order; a
  // motion replaces the one just before it, their relative motion summed.
  std::deque<ZrvInputEvent> setAsideEvents;
  // The pointer was last moved by an agent (ImGui's pointer stands there).
  bool pointerMovedByAgent = false;
  Collector collector;
  std::function<void()> onEvent;
};

}  // namespace Zorvane3D
