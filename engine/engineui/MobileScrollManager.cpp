#include "engine/engineui/MobileScrollManager.h"

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr float fadeInSeconds = 0.2f;
constexpr float kHoldSeconds = 1.0f;
constexpr float fadeOutPerSecond = 2.0f;
// Fainter than this the bar counts as hidden.
constexpr float visibleAlpha = 0.01f;

// The left button was down at the previous `beginScroll` of any manager.
bool wasTouchPressed = false;

}  // namespace

bool MobileScrollManager::beginScroll(const char* id, const ImVec2& size, int windowFlags, bool autoFadeScrollbar,
                                      const std::function<bool()>& scrollbarVisible,
                                      const std::function<float()>& scrollbarAlpha) {
  // Press edge, shared by every manager: a finger's press blocks taps at
  // once, its release unblocks them unless the region still moves.
  const bool pressed = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  if (!pressed) {
    if (wasTouchPressed && !shouldBlockTouchInteractions()) TouchScrollHelper::setGlobalTouchBlocking(false);
    wasTouchPressed = false;
  } else if (!wasTouchPressed) {
    if (TouchScrollHelper::detectInputDevice()) TouchScrollHelper::setGlobalTouchBlocking(true);
    wasTouchPressed = true;
  }

  bool visible = true;
  float alpha = 1.0f;
  if (autoFadeScrollbar) {
    updateScrollbarFade(shouldBlockTouchInteractions());
    visible = this->scrollbarAlpha > visibleAlpha;
    alpha = this->scrollbarAlpha;
  } else {
    visible = updateAndGetScrollbarState(scrollbarVisible);
    alpha = getScrollbarAlphaFromCallback(scrollbarAlpha);
  }
  return touchScroll.beginTouchScroll(id, size, windowFlags, visible, alpha);
}

void MobileScrollManager::resetScrollState() {
  touchScroll.resetTouchState();
  scrollbarAlpha = 0.0f;
  scrollbarHoldTime = 0.0f;
}

void MobileScrollManager::updateScrollbarFade(bool active) {
  const float dt = ImGui::GetIO().DeltaTime;
  if (active) {
    scrollbarAlpha = std::min(scrollbarAlpha + dt / fadeInSeconds, 1.0f);
    scrollbarHoldTime = kHoldSeconds;
  } else if (scrollbarHoldTime > 0.0f) {
    scrollbarHoldTime -= dt;
  } else {
    scrollbarAlpha = std::max(scrollbarAlpha - fadeOutPerSecond * dt, 0.0f);
  }
}

bool MobileScrollManager::updateAndGetScrollbarState(const std::function<bool()>& scrollbarVisible) {
  return scrollbarVisible ? scrollbarVisible() : true;
}

float MobileScrollManager::getScrollbarAlphaFromCallback(const std::function<float()>& scrollbarAlpha) {
  return scrollbarAlpha ? scrollbarAlpha() : 1.0f;
}

}  // namespace Zorvane3D
