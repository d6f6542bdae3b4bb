#pragma once

// The editor's dialogs in ImGui frames of the test's own, pressed where the
// UI item recorder saw their controls, as outside agents press them.
#include "engine/app/ZrvAppContext.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Zorvane3D::Testing {

constexpr int kEscape = 27;
constexpr int kV = 'V';

class MobileContext : public ZrvAppContext {
 public:
  MobileContext() : ZrvAppContext("mobile test") {}
  bool isMobile() const override { return true; }
};

// The frames and presses of the dialogs' tests, for a fixture of any base.
class DialogFrames {
 protected:
  // One frame drawing `body`, with the mouse at `mouse`, its button held
  // while `down`, and the key `key` held.
  template <class Body>
  void frame(Body body, ImVec2 mouse = ImVec2(-1, -1), bool down = false, int key = -1, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    for (bool& held : io.KeysDown) held = false;
    if (key >= 0) io.KeysDown[key] = true;
    io.KeyCtrl = ctrl;
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }
  template <class Body>
  void frames(Body body, int count) {
    for (int i = 0; i < count; ++i) frame(body);
  }
  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // Presses the control labelled `label` drawn in the last frame.
  template <class Body>
  void click(Body body, const std::string& label) {
    const auto found = target(label);
    ASSERT_TRUE(found.found && found.visible) << label;
    frame(body, found.center);
    frame(body, found.center, true);
    frame(body, found.center, false);
  }
  template <class Body>
  void pressEscape(Body body) {
    frame(body, ImVec2(-1, -1), false, kEscape);
    frame(body);
  }
  // Clicks the title bar's close button of the top modal (ImGui draws it
  // as no recorded item): at the bar's right end.
  template <class Body>
  void clickCloseButton(Body body) {
    const ImGuiWindow* window = topModal();
    ASSERT_NE(window, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float bar = window->TitleBarHeight();
    const ImVec2 at(window->Pos.x + window->Size.x - style.FramePadding.x - (bar - 2 * style.FramePadding.y) / 2,
                    window->Pos.y + bar / 2);
    frame(body, at);
    frame(body, at, true);
    frame(body, at, false);
  }
  // Labels of the buttons drawn in the last frame.
  int drawnCount(const std::string& label) {
    int count = 0;
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) ++count;
    }
    return count;
  }
  // The centre of the unlabelled field drawn in the last frame.
  ImVec2 fieldCentre() {
    for (const auto& record : tracker.getRecords()) {
      if (record.label.empty() && record.lastSeenFrame == ImGui::GetFrameCount()) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no field drawn";
    return ImVec2(-1, -1);
  }
  static ImGuiWindow* topModal() { return ImGui::GetTopMostPopupModal(); }
  static std::string topModalName() {
    ImGuiWindow* window = topModal();
    return window ? window->Name : "";
  }

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

class DialogsTest : public ::testing::Test, public DialogFrames {
 protected:
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    io.KeyMap[ImGuiKey_V] = kV;
    tracker.arm();
  }
  void TearDown() override { tracker.armed = false; }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
  TestLogManager log;
  ImGuiContextScope imgui{ImVec2(1280, 720)};
  Ogre::RenderTargetViewportEvent event{nullptr};
};

// ImGui's allocator, refusing large blocks while armed.
inline bool refuseLarge = false;
inline void* refusingAlloc(std::size_t size, void*) {
  if (refuseLarge && size >= 100 * 1024) throw std::runtime_error("refused");
  return std::malloc(size);
}
inline void plainFree(void* block, void*) { std::free(block); }

}  // namespace Zorvane3D::Testing
