/*
 * Keeps a reported progress and a displayed one, and paints the bar from the second. The setters
 * only store state; `draw`, while visible, eases the displayed value, then layers rectangles,
 * later ones covering earlier. Showing zeroes both values, so progress set before it is lost.
 */
#include "engine/engineui/Loader.h"

#include "engine/app/ZrvAppContext.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

constexpr ImU32 kBlack = 0xFF000000;
constexpr ImU32 kWhite = 0xFFFFFFFF;
// The bar's share of the display.
constexpr float kBarWidth = 0.3f;
constexpr float kBarHeight = 0.035f;
// Pixels at a pixel ratio of 1; scaled on displays of a higher ratio.
constexpr float kFrameWidth = 4.0f;
constexpr float kFillInset = 2.0f;
// The bar covers this share of the way left each second (at most all).
constexpr float kEasePerSecond = 8.0f;

float pixelRatio() {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context ? context->getCurrentDPIScale() : 1.0f;
}

}  // namespace

void Loader::showLoader(bool show) {
  if (show) {
    targetProgress = 0.0f;
    displayedProgress = 0.0f;
  }
  visible = show;
}

void Loader::setProgress(float progress) {
  // `std::clamp` would let NaN through, and the bar would stall, as no comparison with NaN holds.
  if (std::isnan(progress)) return;
  targetProgress = std::clamp(progress, 0.0f, 1.0f);
}

void Loader::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) return;
  if (targetProgress > displayedProgress) {
    // At 60 frames a second a frame covers 8/60 of the gap: 0 toward 0.5 gives about 0.067. The
    // cap stops a frame over 0.125 s from overshooting.
    displayedProgress +=
        (targetProgress - displayedProgress) * std::min(kEasePerSecond * ImGui::GetIO().DeltaTime, 1.0f);
  }

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float ratio = pixelRatio();
  const float scale = ratio > 1.0f ? ratio : 1.0f;
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  list.AddRectFilled(ImVec2(0, 0), display, kBlack);

  const ImVec2 barSize(display.x * kBarWidth, display.y * kBarHeight);
  const ImVec2 barMin((display.x - barSize.x) / 2, (display.y - barSize.y) / 2);
  const ImVec2 barMax(barMin.x + barSize.x, barMin.y + barSize.y);
  list.AddRectFilled(barMin, barMax, kWhite);

  const float frame = kFrameWidth * scale;
  const ImVec2 innerMin(barMin.x + frame, barMin.y + frame);
  const ImVec2 innerMax(barMax.x - frame, barMax.y - frame);
  list.AddRectFilled(innerMin, innerMax, kBlack);

  const float inset = kFillInset * scale;
  const ImVec2 fillMin(innerMin.x + inset, innerMin.y + inset);
  const ImVec2 fillMax(innerMax.x - inset, innerMax.y - inset);
  // On a display 1920 wide at scale 1 the fill runs from x 678 to 1242, so progress 0.5 ends it at
  // 960.
  list.AddRectFilled(fillMin, ImVec2(fillMin.x + (fillMax.x - fillMin.x) * displayedProgress, fillMax.y), kWhite);
}

}  // namespace Zorvane3D
