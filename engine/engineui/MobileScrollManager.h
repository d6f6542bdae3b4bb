#pragma once

#include "engine/engineui/TouchScrollHelper.h"

#include <imgui.h>

#include <functional>

namespace Zorvane3D {

// The scroll region the editor's panels use: a touch scroll region with a
// scroll bar that either fades by itself (in over 0.2 s while scrolling,
// held 1 s after, out at 2 per second) or follows the panel's callbacks.
// Each frame: `beginScroll`, the content (asking
// `shouldBlockTouchInteractions` or `TouchScrollHelper::isGlobalTouchBlocked`
// before reacting to a press), `endScroll`. Main thread.
class MobileScrollManager {
 public:
  // Opens the region; returns true while taps on its content must be
  // ignored. With `autoFadeScrollbar` the two callbacks are not used;
  // otherwise an empty one means visible, at alpha 1.
  bool beginScroll(const char* id, const ImVec2& size, int windowFlags, bool autoFadeScrollbar,
                   const std::function<bool()>& scrollbarVisible, const std::function<float()>& scrollbarAlpha);
  void endScroll() { touchScroll.endTouchScroll(); }

  // The region scrolls by finger or still coasts.
  bool shouldBlockTouchInteractions() const { return touchScroll.isScrolling || touchScroll.momentumActive; }
  bool isTouchScrolling() const { return touchScroll.isScrolling; }
  // Back to idle, scroll bar hidden.
  void resetScrollState();
  // One frame of the automatic fade, by ImGui's frame time.
  void updateScrollbarFade(bool active);

  static bool updateAndGetScrollbarState(const std::function<bool()>& scrollbarVisible);
  static float getScrollbarAlphaFromCallback(const std::function<float()>& scrollbarAlpha);

  TouchScrollHelper touchScroll;
  float scrollbarAlpha = 0.0f;
  // Seconds the faded-in bar still stays before it fades out.
  float scrollbarHoldTime = 0.0f;
};

}  // namespace Zorvane3D
