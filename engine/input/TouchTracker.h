#pragma once

#include "engine/input/TouchPoint.h"
#include "engine/input/ZrvInputClock.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace OgreBites {
struct TouchFingerEvent;
}

namespace Zorvane3D {

// The fingers currently on a touch screen. On-screen controls find and
// reserve the finger inside their rectangle so nothing else reacts to it;
// the editor asks whether a two-finger tap happened. Stores positions and
// fires no events. Main thread.
class TouchTracker {
 public:
  TouchTracker() = default;

  // The one tracker of the process, created on first use.
  static TouchTracker* getInstance();

  void handleTouchPressed(const OgreBites::TouchFingerEvent& event);
  void handleTouchMoved(const OgreBites::TouchFingerEvent& event);
  void handleTouchReleased(const OgreBites::TouchFingerEvent& event);

  // Rectangles include their right and bottom borders. With several touches
  // inside, the first in the tracker's order answers.
  bool isTouchInRect(const ImVec2& min, const ImVec2& size) const;
  bool getTouchInRect(const ImVec2& min, const ImVec2& size, ImVec2& position) const;
  bool getTouchInRect(const ImVec2& min, const ImVec2& size, ImVec2& position, int& fingerId) const;
  bool getTouchById(int fingerId, ImVec2& position) const;

  void reserveTouch(int fingerId) { reserved.insert(fingerId); }
  void releaseReservedTouch(int fingerId) { reserved.erase(fingerId); }
  bool isTouchReserved(int fingerId) const { return reserved.count(fingerId) > 0; }
  bool isPrimaryTouchReserved() const { return primaryFinger != -1 && isTouchReserved(primaryFinger); }
  bool getFirstUnreservedTouch(int& fingerId, ImVec2& position) const;
  // A finger is on the screen. Touches reach the tracker before ImGui sees
  // them as the left button, so a press ImGui reports is a touch exactly
  // when this holds.
  bool hasTouches() const { return !touches.empty(); }

  // True once per recognised tap, with the midpoint of its two fingers.
  bool wasTwoFingerTap(ImVec2& position);
  // The same without taking the tap, for a reader that acts only on taps
  // at some places and leaves the others to the next one.
  bool peekTwoFingerTap(ImVec2& position) const;

  void setClock(ZrvInputClock newClock) { clock = std::move(newClock); }

 private:
  static ImVec2 scaledPosition(const OgreBites::TouchFingerEvent& event);
  const TouchPoint* findTouchInRect(const ImVec2& min, const ImVec2& size) const;

  std::unordered_map<std::int32_t, TouchPoint> touches;
  std::unordered_set<std::int32_t> reserved;
  std::int32_t primaryFinger = -1;
  bool twoFingerTapPending = false;
  ImVec2 twoFingerTapPosition;
  std::int64_t twoFingerStartTime = 0;
  bool twoFingerCandidate = false;
  ZrvInputClock clock;
};

}  // namespace Zorvane3D
