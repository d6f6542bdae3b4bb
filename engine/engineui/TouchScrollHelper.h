#pragma once

#include "engine/input/ZrvInputClock.h"

#include <imgui.h>

#include <cstdint>

namespace Zorvane3D {

// One scrollable region of a panel, opened as an ImGui child window, that a
// finger (or the mouse) drags and flings. A press that moves more than 5 px
// scrolls the content; a release while moving lets it coast. While the
// region scrolls or coasts, taps on its content are blocked through
// `sGlobalTouchBlocked`, so a scroll never turns into a click. A plain value
// member of its panel; main thread, inside the ImGui frame.
class TouchScrollHelper {
 public:
  TouchScrollHelper();

  // Opens the region (call `endTouchScroll` after its content, whatever the
  // result), runs one press/scroll step and one momentum step, and returns
  // true while taps on the content must be ignored. A hidden bar on a
  // narrow display keeps its width and fades with `scrollbarAlpha`; on a
  // wide display it is left out.
  bool beginTouchScroll(const char* id, const ImVec2& size, int windowFlags, bool scrollbarVisible,
                        float scrollbarAlpha);
  // Closes the region and pops the colours `beginTouchScroll` pushed.
  void endTouchScroll();

  // The steps `beginTouchScroll` runs, inside the region's child window.
  void updateTouchScrolling();
  void updateMomentumScrolling();
  void updateLongPressDetection();

  // Back to idle at once: no press, no scrolling, no momentum.
  void resetTouchState();
  // The pointer is more than 5 px from where the press began.
  bool shouldStartDragging() const;
  // Seconds, in whole milliseconds, the current press has been held; 0
  // with no press.
  float getTouchPressedDuration() const;
  // `velocity` clamped to the fastest scroll, 3000 px/s either way.
  static float capVelocity(float velocity);
  // Whether the press ImGui reports comes from a finger: one is down in the
  // touch tracker. A mouse is never taken for touch.
  static bool detectInputDevice();

  static void setGlobalTouchBlocking(bool blocked) { sGlobalTouchBlocked = blocked; }
  static bool isGlobalTouchBlocked() { return sGlobalTouchBlocked; }
  static void setDragInProgress(bool dragging) { sDragInProgress = dragging; }
  static bool isDragInProgress() { return sDragInProgress; }

  // Tests move time by hand. The press and update times restart at the new
  // clock's now.
  void setClock(ZrvInputClock newClock);

  bool isScrolling = false;
  bool isTouchActive = false;
  bool isTouchInput = false;
  bool isLongPress = false;
  // The region owns the current press and follows it outside its bounds.
  bool isTracking = false;
  ImVec2 lastTouchPos{0.0f, 0.0f};
  ImVec2 touchStartPos{0.0f, 0.0f};
  // Nanoseconds of the region's clock.
  std::int64_t touchStartTime = 0;
  // Pixels per second; positive values make the scroll offset grow.
  ImVec2 velocity{0.0f, 0.0f};
  std::int64_t lastUpdateTime = 0;
  bool momentumActive = false;
  bool scrollbarColorsPushed = false;

  // Content inside scrollable regions ignores taps and starts no item
  // drags. Every `beginTouchScroll` stores a new value, so a region's
  // content sees what its own region decided.
  static bool sGlobalTouchBlocked;
  // An item drag is under way; no region scrolls by finger meanwhile.
  static bool sDragInProgress;

 private:
  // Whether taps on the content are blocked this frame, `scrollPress`
  // being a press that is no tap, held or just released; also stores it in
  // `sGlobalTouchBlocked`.
  bool decideBlocking(bool scrollPress);

  // The region's scroll offset, to the fraction of a pixel where it set it
  // last.
  ImVec2 currentScroll() const;
  void setScroll(const ImVec2& offset);

  // The current (or just released) press scrolled or stopped a coast.
  bool pressIsScroll = false;
  // The offset this region set last, before ImGui rounded it down.
  ImVec2 exactScroll{-1.0f, -1.0f};
  ZrvInputClock clock;
};

}  // namespace Zorvane3D
