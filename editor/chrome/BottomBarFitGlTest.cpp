// The bottom bar on the editor's UI root in windows of the sizes the editor
// opens at on common screens: every button whole on screen and clickable
// through the UI item recorder.
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/BottomBar.h"

#include "engine/gizmo/ZrvGizmo.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// 1280 x 720 itself, and the window a 1280 x 720 screen gets (1152 x 648).
using Wide = SizedAllUIHostEngine<1280, 720>;
using OnSmallScreen = SizedAllUIHostEngine<1152, 648>;

template <class Engine>
class BottomBarFitGlTest : public AllUIGlTestOf<Engine> {};

using Windows = ::testing::Types<Wide, OnSmallScreen>;
TYPED_TEST_SUITE(BottomBarFitGlTest, Windows);

const char* const kButtons[] = {"Play", "Stop",   "Pause", "Rewind", "Fullscreen", "Mute",       "ViewEyeIcon",
                                "Add",  "Move",   "Rotate", "Scale", "Copy",       "Smart Copy", "Vertex"};

}  // namespace

TYPED_TEST(BottomBarFitGlTest, everyButtonIsWholeOnScreenAndVertexSwitchesTheGizmo) {
  ASSERT_TRUE(this->framesUntil([this] {
    for (const char* label : kButtons) {
      const auto found = this->tracker.findTarget(label, 0, false, false);
      if (!found.found || !found.visible) return false;
    }
    return true;
  })) << "every button drawn";
  ImGuiWindow* bar = ImGui::FindWindowByName("BottomBar");
  ASSERT_NE(bar, nullptr);
  const float width = static_cast<float>(this->engine->getWindow()->getWidth());
  const float height = static_cast<float>(this->engine->getWindow()->getHeight());
  for (const char* label : kButtons) {
    const auto found = this->tracker.findTarget(label, 0, false, false);
    ASSERT_TRUE(found.found && found.visible) << label;
    // Wholly inside the bar, and the bar inside the window.
    EXPECT_GE(found.bounds[0], bar->Pos.x) << label;
    EXPECT_LE(found.bounds[2], bar->Pos.x + bar->Size.x) << label;
    EXPECT_GE(found.bounds[1], bar->Pos.y) << label;
    EXPECT_LE(found.bounds[3], bar->Pos.y + bar->Size.y) << label;
  }
  EXPECT_LE(bar->Pos.x + bar->Size.x, width);
  EXPECT_LE(bar->Pos.y + bar->Size.y, height);
  // The 3D view is centred above the bar, whatever its rows, and above the
  // collapsed chat's title bar on it.
  const ImGuiWindow* chat = ImGui::FindWindowByName("###AIAssistant");
  ASSERT_TRUE(chat && chat->Active && chat->Collapsed);
  EXPECT_FLOAT_EQ(chat->Pos.y + chat->Size.y, bar->Pos.y);
  EXPECT_FLOAT_EQ(this->engine->getViewInsets().bottom, bar->Size.y + chat->Size.y);

  const auto gizmo = this->engine->getGizmo();
  ASSERT_NE(gizmo, nullptr);
  for (const auto& [label, type] : {std::pair{"Vertex", GizmoType::Vertex}, std::pair{"Smart Copy", GizmoType::SmartCopy},
                                    std::pair{"Move", GizmoType::Move}}) {
    this->agentClick(this->tracker.findTarget(label, 0, false, false).center);
    EXPECT_TRUE(this->framesUntil([&] { return gizmo->getGizmoType() == type; })) << label;
  }
}
