/*
 * Keeps a map of the fingers that are down, fed by press, move and release, and answers queries
 * about it. Event positions are fractions of the display and are scaled before being stored, so
 * stored points and query rectangles share one coordinate space. The second finger down starts a
 * timing window, and the first release with exactly two fingers down decides whether the pair was
 * a tap. A recognised tap stays pending until it is read, independent of the fingers that made it.
 */
#include "engine/input/TouchTracker.h"

#include "engine/app/ZrvAppContext.h"

#include <OgreInput.h>

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr float kTapMilliseconds = 500.0f;
// Measured in the scaled coordinates that positions are stored in, not in fractions of the
// display.
constexpr float kTapSlop = 30.0f;

float touchDistance(const ImVec2& a, const ImVec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TouchTracker* TouchTracker::getInstance() {
  static TouchTracker instance;
  return &instance;
}

ImVec2 TouchTracker::scaledPosition(const OgreBites::TouchFingerEvent& event) {
  // Without an ImGui context there is no display to map onto.
  const ImVec2 display = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(0, 0);
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  const float scale = context ? context->getCurrentInputScale() : 1.0f;
  // On a display 800 wide with an input scale of 2, a fraction of 0.25 becomes 400.
  return {event.x * display.x * scale, event.y * display.y * scale};
}

void TouchTracker::handleTouchPressed(const OgreBites::TouchFingerEvent& event) {
  // Tested before the insertion below, which would make the map non-empty.
  if (touches.empty()) primaryFinger = event.fingerId;
  const ImVec2 position = scaledPosition(event);
  touches[event.fingerId] = TouchPoint{event.fingerId, position, position, true};
  // The flag stays set until every finger is up, so lifting one of two fingers and putting it back
  // doesn't restart the timing.
  if (touches.size() == 2 && !twoFingerCandidate) {
    twoFingerCandidate = true;
    twoFingerStartTime = clock.nowNanoseconds();
  }
}

void TouchTracker::handleTouchMoved(const OgreBites::TouchFingerEvent& event) {
  const ImVec2 position = scaledPosition(event);
  if (auto found = touches.find(event.fingerId); found != touches.end()) {
    found->second.position = position;
    return;
  }
  if (touches.empty()) primaryFinger = event.fingerId;
  touches[event.fingerId] = TouchPoint{event.fingerId, position, ImVec2(0, 0), true};
}

// The event's own position is not used: the tap is judged from the last positions stored by press
// and move.
void TouchTracker::handleTouchReleased(const OgreBites::TouchFingerEvent& event) {
  if (twoFingerCandidate && touches.size() == 2) {
    // The subtraction is done on 64-bit integers and only the difference becomes a float, which
    // keeps a large clock reading from swallowing the milliseconds.
    const float heldMs = static_cast<float>(clock.nowNanoseconds() - twoFingerStartTime) / 1'000'000.0f;
    if (heldMs <= kTapMilliseconds) {
      bool moved = false;
      int seen = 0;
      ImVec2 sum(0, 0);
      for (const auto& [id, touch] : touches) {
        // This compares the start with the latest position only, so a finger that strayed and came
        // back counts as still.
        if (touchDistance(touch.position, touch.startPosition) > kTapSlop) {
          moved = true;
          break;
        }
        sum.x += touch.position.x;
        sum.y += touch.position.y;
        ++seen;
      }
      if (!moved && seen == 2) {
        twoFingerTapPending = true;
        // Fingers at (100, 40) and (200, 60) give a tap at (150, 50). A later tap replaces one
        // that hasn't been read.
        twoFingerTapPosition = ImVec2(sum.x / 2.0f, sum.y / 2.0f);
      }
    }
  }
  // Erased only after the tap check, which needs both fingers in the map.
  touches.erase(event.fingerId);
  reserved.erase(event.fingerId);
  // No remaining finger is promoted; the role stays vacant until a finger arrives while none is
  // down.
  if (event.fingerId == primaryFinger) primaryFinger = -1;
  if (touches.empty()) twoFingerCandidate = false;
}

// The returned pointer refers into the map and is good only until that finger is erased, so the
// public queries copy out what they need.
const TouchPoint* TouchTracker::findTouchInRect(const ImVec2& min, const ImVec2& size) const {
  for (const auto& [id, touch] : touches) {
    if (!touch.active) continue;
    const ImVec2& p = touch.position;
    if (p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y) return &touch;
  }
  return nullptr;
}

bool TouchTracker::isTouchInRect(const ImVec2& min, const ImVec2& size) const {
  return findTouchInRect(min, size) != nullptr;
}

bool TouchTracker::getTouchInRect(const ImVec2& min, const ImVec2& size, ImVec2& position) const {
  int fingerId = 0;
  return getTouchInRect(min, size, position, fingerId);
}

bool TouchTracker::getTouchInRect(const ImVec2& min, const ImVec2& size, ImVec2& position, int& fingerId) const {
  const TouchPoint* touch = findTouchInRect(min, size);
  if (!touch) return false;
  position = touch->position;
  fingerId = touch->id;
  return true;
}

bool TouchTracker::getTouchById(int fingerId, ImVec2& position) const {
  const auto found = touches.find(fingerId);
  if (found == touches.end() || !found->second.active) return false;
  position = found->second.position;
  return true;
}

// The map is unordered, so with several free fingers the one returned need not be the one that
// went down first. On false the outputs are left untouched.
bool TouchTracker::getFirstUnreservedTouch(int& fingerId, ImVec2& position) const {
  for (const auto& [id, touch] : touches) {
    if (!touch.active || isTouchReserved(id)) continue;
    fingerId = id;
    position = touch.position;
    return true;
  }
  return false;
}

bool TouchTracker::peekTwoFingerTap(ImVec2& position) const {
  if (!twoFingerTapPending) return false;
  position = twoFingerTapPosition;
  return true;
}

bool TouchTracker::wasTwoFingerTap(ImVec2& position) {
  if (!twoFingerTapPending) return false;
  position = twoFingerTapPosition;
  twoFingerTapPending = false;
  return true;
}

}  // namespace Zorvane3D
