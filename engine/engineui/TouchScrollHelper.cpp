#include "engine/engineui/TouchScrollHelper.h"

#include "engine/input/TouchTracker.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr std::int64_t nanosPerMicro = 1'000;
constexpr std::int64_t nanosPerMilli = 1'000'000;
// A press scrolls once it has moved further than this from its start.
constexpr float dragThreshold = 5.0f;
constexpr float longPressSeconds = 0.5f;
constexpr float maxVelocity = 3000.0f;
// Slower than this, a release does not coast and momentum stops.
constexpr float minMomentum = 10.0f;
// One momentum step a frame.
constexpr float momentumDecay = 0.998f;
// A touch held this still, this long, is a tap about to land: its content
// may react.
constexpr float tapSlop = 0.1f;
constexpr float tapFromSeconds = 0.15f;
constexpr float tapUntilSeconds = 0.4f;
// Below this display width the scroll bar keeps its place and fades.
constexpr float narrowDisplayWidth = 1024.0f;
constexpr ImGuiCol scrollbarColours[] = {ImGuiCol_ScrollbarBg, ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered,
                                         ImGuiCol_ScrollbarGrabActive};

float distance(const ImVec2& a, const ImVec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

ImVec2 pointer() { return ImGui::GetIO().MousePos; }

}  // namespace

// Defined here, so the engine library holds the one copy its callers share.
bool TouchScrollHelper::sGlobalTouchBlocked = false;
bool TouchScrollHelper::sDragInProgress = false;

TouchScrollHelper::TouchScrollHelper() { setClock(ZrvInputClock()); }

void TouchScrollHelper::setClock(ZrvInputClock newClock) {
  clock = std::move(newClock);
  touchStartTime = clock.nowNanoseconds();
  lastUpdateTime = touchStartTime;
}

bool TouchScrollHelper::beginTouchScroll(const char* id, const ImVec2& size, int windowFlags, bool scrollbarVisible,
                                         float scrollbarAlpha) {
  const bool narrow = ImGui::GetIO().DisplaySize.x < narrowDisplayWidth;
  int flags = windowFlags;
  bool fade = false;
  if (!scrollbarVisible && !narrow) {
    flags |= ImGuiWindowFlags_NoScrollbar;
  } else {
    flags = (flags | ImGuiWindowFlags_AlwaysVerticalScrollbar) & ~ImGuiWindowFlags_NoScrollbar;
    fade = narrow && (!scrollbarVisible || scrollbarAlpha < 1.0f);
  }
  scrollbarColorsPushed = fade;
  if (fade) {
    const float alpha = std::clamp(scrollbarAlpha, 0.0f, 1.0f);
    for (const ImGuiCol colour : scrollbarColours) {
      ImVec4 faded = ImGui::GetStyleColorVec4(colour);
      faded.w *= alpha;
      ImGui::PushStyleColor(colour, faded);
    }
  }
  ImGui::BeginChild(id, size, false, flags);
  const bool wasPressed = isTouchActive;
  updateTouchScrolling();
  updateMomentumScrolling();
  // A press that scrolled, or that stopped a coast, is no tap up to and
  // including its release, even when the finger had come to rest.
  return decideBlocking(pressIsScroll && (isTouchActive || wasPressed));
}

void TouchScrollHelper::endTouchScroll() {
  ImGui::EndChild();
  if (scrollbarColorsPushed) {
    ImGui::PopStyleColor(static_cast<int>(std::size(scrollbarColours)));
    scrollbarColorsPushed = false;
  }
}

void TouchScrollHelper::updateTouchScrolling() {
  if (sDragInProgress) {
    if (isScrolling) {
      isScrolling = false;
      velocity = ImVec2(0.0f, 0.0f);
    }
    return;
  }
  const bool hovered =
      ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  if (!(hovered && !isTouchActive) && !isTracking) return;
  const std::int64_t now = clock.nowNanoseconds();
  const ImVec2 position = pointer();
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (!isTouchActive) {
      // A press that began elsewhere and slid in here belongs to where it
      // began; one finger scrolls one region.
      if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return;
      pressIsScroll = momentumActive;
      isTracking = true;
      isTouchActive = true;
      isScrolling = false;
      momentumActive = false;
      velocity.y = 0.0f;
      touchStartPos = position;
      lastTouchPos = position;
      touchStartTime = now;
      lastUpdateTime = now;
      isLongPress = false;
      isTouchInput = detectInputDevice();
      if (isTouchInput) sGlobalTouchBlocked = true;
      return;
    }
    updateLongPressDetection();
    if (!isScrolling) {
      if (!shouldStartDragging()) return;
      isScrolling = true;
      pressIsScroll = true;
    }
    const ImVec2 movement(position.x - lastTouchPos.x, position.y - lastTouchPos.y);
    const std::int64_t elapsedMs = (now - lastUpdateTime) / nanosPerMilli;
    if (elapsedMs >= 1) {
      const auto perSecond = 1000.0f / static_cast<float>(elapsedMs);
      velocity = ImVec2(capVelocity(-movement.x * perSecond), capVelocity(-movement.y * perSecond));
    }
    setScroll(ImVec2(std::clamp(currentScroll().x - movement.x, 0.0f, ImGui::GetScrollMaxX()),
                     std::clamp(currentScroll().y - movement.y, 0.0f, ImGui::GetScrollMaxY())));
    lastTouchPos = position;
    lastUpdateTime = now;
  } else if (isTouchActive) {
    momentumActive = isScrolling && (std::fabs(velocity.y) > minMomentum || std::fabs(velocity.x) > minMomentum);
    isScrolling = false;
    isTouchActive = false;
    isLongPress = false;
    isTracking = false;
  }
}

void TouchScrollHelper::updateMomentumScrolling() {
  if (!momentumActive) return;
  const std::int64_t now = clock.nowNanoseconds();
  const std::int64_t elapsedMicros = (now - lastUpdateTime) / nanosPerMicro;
  if (elapsedMicros < 1) return;
  const double seconds = static_cast<double>(elapsedMicros) / 1'000'000.0;
  const ImVec2 from = currentScroll();
  const ImVec2 max(ImGui::GetScrollMaxX(), ImGui::GetScrollMaxY());
  ImVec2 to(static_cast<float>(from.x + seconds * velocity.x), static_cast<float>(from.y + seconds * velocity.y));
  // An axis that reaches either end of its range stops there; the other
  // goes on.
  if (to.x <= 0.0f || to.x >= max.x) {
    to.x = std::clamp(to.x, 0.0f, max.x);
    velocity.x = 0.0f;
  }
  if (to.y <= 0.0f || to.y >= max.y) {
    to.y = std::clamp(to.y, 0.0f, max.y);
    velocity.y = 0.0f;
  }
  setScroll(to);
  velocity = ImVec2(velocity.x * momentumDecay, velocity.y * momentumDecay);
  if (std::fabs(velocity.x) < minMomentum && std::fabs(velocity.y) < minMomentum) {
    momentumActive = false;
    velocity = ImVec2(0.0f, 0.0f);
    if (!isTouchActive) sGlobalTouchBlocked = false;
  }
  lastUpdateTime = now;
}

void TouchScrollHelper::updateLongPressDetection() {
  if (!isTouchInput) {
    isLongPress = false;
    return;
  }
  if (getTouchPressedDuration() >= longPressSeconds && distance(pointer(), touchStartPos) < dragThreshold) {
    isLongPress = true;
  }
}

ImVec2 TouchScrollHelper::currentScroll() const {
  const ImVec2 shown(ImGui::GetScrollX(), ImGui::GetScrollY());
  // ImGui shows whole pixels; while the offset is still the one this region
  // set, carry on from the exact value, so slow movement adds up the same
  // way in both directions instead of stalling one way and crawling the
  // other.
  return ImVec2(std::floor(exactScroll.x) == shown.x ? exactScroll.x : shown.x,
                std::floor(exactScroll.y) == shown.y ? exactScroll.y : shown.y);
}

void TouchScrollHelper::setScroll(const ImVec2& offset) {
  exactScroll = offset;
  ImGui::SetScrollX(offset.x);
  ImGui::SetScrollY(offset.y);
}

bool TouchScrollHelper::decideBlocking(bool scrollPress) {
  if (isScrolling || scrollPress) {
    sGlobalTouchBlocked = true;
    return true;
  }
  if (isTouchInput && isTouchActive && !momentumActive) {
    const float held = getTouchPressedDuration();
    const bool tapping =
        distance(pointer(), touchStartPos) <= tapSlop && held >= tapFromSeconds && held < tapUntilSeconds;
    sGlobalTouchBlocked = !tapping;
    return false;
  }
  sGlobalTouchBlocked = momentumActive;
  return momentumActive;
}

void TouchScrollHelper::resetTouchState() {
  isScrolling = false;
  isTouchActive = false;
  isTracking = false;
  momentumActive = false;
  pressIsScroll = false;
  velocity = ImVec2(0.0f, 0.0f);
  lastTouchPos = ImVec2(0.0f, 0.0f);
  touchStartPos = ImVec2(0.0f, 0.0f);
}

bool TouchScrollHelper::shouldStartDragging() const { return distance(pointer(), touchStartPos) > dragThreshold; }

float TouchScrollHelper::getTouchPressedDuration() const {
  if (!isTouchActive) return 0.0f;
  return static_cast<float>((clock.nowNanoseconds() - touchStartTime) / nanosPerMilli) / 1000.0f;
}

float TouchScrollHelper::capVelocity(float velocity) { return std::clamp(velocity, -maxVelocity, maxVelocity); }

bool TouchScrollHelper::detectInputDevice() { return TouchTracker::getInstance()->hasTouches(); }

}  // namespace Zorvane3D
