#pragma once

#include "editor/shell/EditorSettings.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace Zorvane3D::Testing {

// Stands in for a touch platform while it lives.
class MobileContext : public ZrvAppContext {
 public:
  MobileContext() : ZrvAppContext("mobile test") {}
  bool isMobile() const override { return true; }
};

// Chrome drawn in ImGui frames of the test's own, with the editor's
// settings in a home of the test's own.
class ChromeFrameTest : public ::testing::Test {
 protected:
  explicit ChromeFrameTest(ImVec2 display = ImVec2(1280, 720)) : imgui(display) {}
  void SetUp() override { EditorSettings::getInstance().dropCache(); }
  void TearDown() override { EditorSettings::getInstance().dropCache(); }

  // One frame of `seconds`, with the mouse at `mouse`, its left button
  // held while `down`.
  template <class Body>
  void frame(Body body, float seconds = 1.0f / 60.0f, ImVec2 mouse = ImVec2(-1, -1), bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui takes no frame of zero time.
    io.DeltaTime = std::max(seconds, 1e-6f);
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }
  // A click as a user makes it: hover, press, release, with almost no time
  // passing.
  template <class Body>
  void click(Body body, ImVec2 at) {
    frame(body, 0.0f, at, false);
    frame(body, 0.0f, at, true);
    frame(body, 0.0f, at, false);
  }
  // The window begun in the last frame, or null.
  static ImGuiWindow* activeWindow(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->Active ? window : nullptr;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ImGuiContextScope imgui;
  Ogre::RenderTargetViewportEvent event{nullptr};
};

}  // namespace Zorvane3D::Testing
