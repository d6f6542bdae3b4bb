/*
 * One remembered press is shared by every item asked about: a hovered click records the item, time
 * and position, and later calls for that item compare the pointer and clock with them. Calls for
 * other items return before touching that state.
 */
#include "engine/engineui/LongPressDragDetector.h"

#include "engine/engineui/TouchScrollHelper.h"

#include <cmath>

namespace Zorvane3D {

namespace {

constexpr double holdSeconds = 0.5;
constexpr float holdRadius = 10.0f;
constexpr float scrollDrift = 5.0f;

}  // namespace

bool LongPressDragDetector::dragStarted(int itemIndex, bool itemHovered, bool alreadyDragging) {
  if (TouchScrollHelper::isGlobalTouchBlocked() && !alreadyDragging) {
    pressedIndex = -1;
    return false;
  }
  const ImVec2 position = ImGui::GetIO().MousePos;
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && itemHovered) {
    pressedIndex = itemIndex;
    pressTime = clock.nowNanoseconds();
    pressPos = position;
  }
  if (itemIndex != pressedIndex) return false;
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    pressedIndex = -1;
    return false;
  }
  const double held = static_cast<double>(clock.nowNanoseconds() - pressTime) / 1e9;
  if (std::fabs(position.y - pressPos.y) > scrollDrift && held < holdSeconds) {
    pressedIndex = -1;
    return false;
  }
  if (held <= holdSeconds) return false;
  // Outside the radius the watch goes on, so a finger 15 px away at 0.8 s can still start the drag
  // by coming back to 3 px.
  if (std::hypot(position.x - pressPos.x, position.y - pressPos.y) < holdRadius) {
    pressedIndex = -1;
    return true;
  }
  return false;
}

}  // namespace Zorvane3D
