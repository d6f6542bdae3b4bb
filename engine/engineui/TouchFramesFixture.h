#pragma once

#include "engine/engineui/TouchScrollHelper.h"
#include "engine/input/TouchTracker.h"
#include "engine/input/ZrvInputClock.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreInput.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>

namespace Zorvane3D::Testing {

// The content of a scroll region: twenty 46 px buttons 4 px apart, 1000 px
// in all, so a tap lands on a button wherever it lands. `draw` runs right
// after the region begins and records what the frame showed.
struct ItemColumn {
  float width = 280.0f;
  // Empty space below the buttons.
  float extraHeight = 0.0f;
  // What the content saw this frame.
  ImVec2 scroll;
  ImVec2 scrollMax;
  bool hasScrollbar = false;
  bool blockedFlag = false;
  bool clicked = false;
  // A button was clicked while taps were not blocked: the click reached it.
  bool clickReached = false;

  void draw() {
    scroll = ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY());
    scrollMax = ImVec2(ImGui::GetScrollMaxX(), ImGui::GetScrollMaxY());
    hasScrollbar = ImGui::GetCurrentWindow()->ScrollbarY;
    blockedFlag = TouchScrollHelper::isGlobalTouchBlocked();
    clicked = false;
    for (int i = 0; i < 20; ++i) {
      ImGui::PushID(i);
      clicked |= ImGui::Button("Item", ImVec2(width, 46.0f));
      ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0.0f, extraHeight));
    clickReached = clicked && !TouchScrollHelper::isGlobalTouchBlocked();
  }
};

// The style's colour `colour` with its alpha multiplied by `alpha`, as drawn.
inline ImU32 fadedStyleColour(ImGuiCol colour, float alpha) {
  ImVec4 value = ImGui::GetStyle().Colors[colour];
  value.w *= alpha;
  return ImGui::ColorConvertFloat4ToU32(value);
}

// ImGui frames on a plain context of the test's own, with a clock the test
// moves: each frame moves the clock and ImGui's time by the same step and
// sets the pointer and the left button. The frame's body is drawn inside a
// full-display panel window. The touch flags and the touch tracker are left
// as they were found.
class TouchFramesTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t ms = 1'000'000;
  static constexpr std::int64_t frameStep = 16 * ms;

  TouchFramesTest() { resetFlags(); }
  ~TouchFramesTest() override {
    liftFinger();
    resetFlags();
  }

  ZrvInputClock clock() {
    return ZrvInputClock([this] { return now; });
  }

  template <class Body>
  void frame(ImVec2 pointer, bool down, Body body, std::int64_t step = frameStep) {
    now += step;
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = static_cast<float>(step) / 1e9f;
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
    ImGui::EndFrame();
  }

  // Whether the last frame drew anything in `colour`, in any window. ImGui
  // may draw a child window's scroll bar into its parent's list.
  static bool drewColour(ImU32 colour) {
    for (const ImGuiWindow* window : GImGui->Windows) {
      const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
      if (std::any_of(vertices.begin(), vertices.end(), [&](const ImDrawVert& v) { return v.col == colour; })) {
        return true;
      }
    }
    return false;
  }

  // A finger on the touch screen, as the application context reports it
  // before ImGui sees the press.
  void putFingerDown() {
    OgreBites::TouchFingerEvent finger{};
    finger.fingerId = 1;
    TouchTracker::getInstance()->handleTouchPressed(finger);
  }
  void liftFinger() {
    OgreBites::TouchFingerEvent finger{};
    finger.fingerId = 1;
    TouchTracker::getInstance()->handleTouchReleased(finger);
  }

  static void resetFlags() {
    TouchScrollHelper::setGlobalTouchBlocking(false);
    TouchScrollHelper::setDragInProgress(false);
  }

  ImGuiContextScope imgui{ImVec2(1280, 720)};
  std::int64_t now = 1000'000 * ms;
};

}  // namespace Zorvane3D::Testing
