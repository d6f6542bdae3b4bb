#pragma once

#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvInputStep.h"

#include <OgreInput.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Zorvane3D {

class Zorvane3DEngine;

// Input an agent queues (clicks, drags, moves, button and key presses,
// scrolls, typing), played back one action after another, frame by frame,
// into the engine's input queue, which hands it to the engine's dispatch
// operations (the paths real input takes) in order with the user's input.
// While it plays it keeps markers that show a watching person what happens.
// The queueing operations do not validate: the engine's entry points do.
// Main thread.
class ZrvSyntheticInput {
 public:
  enum Kind : std::int32_t {
    KeyPress = 0,
    Click = 1,
    Drag = 2,
    Move = 3,
    Down = 4,
    Up = 5,
    KeyDown = 6,
    KeyUp = 7,
    Scroll = 8,
    Text = 9,
    Wait = 10,
  };

  struct Action {
    std::int32_t kind = Wait;
    std::vector<std::int32_t> keys;
    std::uint16_t modifiers = 0;
    OgreBites::ButtonType button = OgreBites::BUTTON_LEFT;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t endX = 0;
    std::int32_t endY = 0;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float amount = 0.0f;
    std::string text;
    bool selectAll = true;
    bool started = false;
    std::string label;
  };

  struct Marker {
    std::int32_t kind = 0;
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    std::string label;
    float remainingSeconds = 0.0f;
    float lifetimeSeconds = 0.0f;
  };

  explicit ZrvSyntheticInput(Zorvane3DEngine* engine);

  void queueClick(int x, int y, OgreBites::ButtonType button, float holdSeconds);
  void queueDrag(int x0, int y0, int x1, int y1, OgreBites::ButtonType button, float seconds);
  void queueScroll(int x, int y, float amount);
  void queueText(const std::string& text, bool selectAll);
  void queueKeys(const std::vector<std::string>& keyNames, float holdSeconds);
  void queueSequence(const std::vector<ZrvInputStep>& steps);

  // Advances by one frame: an action starts in one frame and its time
  // counts from the next, so every action takes at least two frames. Once
  // everything has played, the buttons down actions still hold are let go
  // as soon as the user's mouse waits for them.
  void pump(float frameSeconds);
  bool isActive() const { return !queue.empty(); }
  // What waits to be played, the playing action first.
  const std::deque<Action>& getQueue() const { return queue; }
  // Draws the markers into ImGui's foreground list of the current frame.
  void drawMarkers() const;
  // Releases everything held and forgets the queue and the markers.
  void reset();

  const std::vector<Marker>& getMarkers() const { return markers; }
  const Marker& getPointerMarker() const { return pointerMarker; }
  bool isPointerMarkerVisible() const { return pointerMarkerVisible; }

  // SDL's modifier mask that a key name brings with it (Ctrl 192, Alt 768,
  // Shift 3), 0 for other names.
  static std::uint16_t modifierOf(const std::string& keyName);
  // A typing action's select-all chord and text, straight into ImGui's
  // input: they reach text fields only, never the game's key state or the bus.
  static void deliverToTextField(const ZrvInputEvent& entry);

 private:
  std::int32_t keyCodeOf(const std::string& keyName) const;
  void start(Action& action);
  // The end of an action: what it holds is let go.
  void release(const Action& action);
  // The buttons down actions hold are let go where the agent's pointer is
  // (a reset, or the user's mouse taking the pointer back).
  void letGoOfButtons();
  // A reset's share of the agents' events it took off the input queue.
  void deliverReleases(const std::vector<ZrvInputEvent>& taken);
  void sendKey(int code, std::uint16_t modifiers, bool down,
               ZrvInputEvent::Source source = ZrvInputEvent::Source::Agent);
  void sendButton(int x, int y, OgreBites::ButtonType button, bool down);
  void sendMove(int x, int y, int xrel, int yrel);
  void sendWheel(int x, int y, float amount);
  void sendText(const std::string& text);
  // Ctrl's key, or the Command key where ImGui follows macOS.
  static int selectAllModifierKey();
  void interpolate(Action& action);
  void addMarker(const Action& action);
  void ageMarkers(float frameSeconds);
  void moveTo(int x, int y);

  Zorvane3DEngine* engine;
  std::deque<Action> queue;
  std::vector<Marker> markers;
  Marker pointerMarker;
  bool pointerMarkerVisible = false;
  float idleSeconds = 0.0f;
  std::int32_t cursorX = 0;
  std::int32_t cursorY = 0;
  std::int32_t heldX = 0;
  std::int32_t heldY = 0;
  // Buttons pressed by down actions and not yet released, in press order.
  std::vector<OgreBites::ButtonType> heldButtons;
  std::vector<std::int32_t> heldKeys;
};

}  // namespace Zorvane3D
