// A modal as the engine's overlay draws it: its dimmed backdrop lies behind
// it, not over it.
#include "engine/core/HostEngineFixture.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace Zorvane3D::Testing;

namespace {

class ModalDrawGlTest : public HostEngineTestOf<> {
 protected:
  // Mesa's software rasteriser (22.3) draws this backdrop at half its
  // strength in a single-sampled window when its shaders come from the disk
  // cache an earlier run filled (freshly compiled, and multisampled, it is
  // right), so the test compiles its own.
  ScopedEnv freshShaders{"MESA_SHADER_CACHE_DISABLE", "true"};
  void SetUp() override {
    HostEngineTestOf::SetUp();
    if (HasFatalFailure()) return;
    engine->enableGrid(false);
    clearToBlack();
    engine->hostUi = [] {
      ImGui::SetNextWindowPos(ImVec2(20, 20));
      ImGui::SetNextWindowSize(ImVec2(200, 100));
      ImGui::Begin("Under", nullptr, ImGuiWindowFlags_NoSavedSettings);
      ImGui::End();
      ImGui::OpenPopup("Modal");
      ImGui::SetNextWindowPos(ImVec2(400, 300));
      ImGui::SetNextWindowSize(ImVec2(300, 200));
      if (ImGui::BeginPopupModal("Modal", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::TextUnformatted("in the modal");
        ImGui::EndPopup();
      }
    };
    frames(5);
  }
};

}  // namespace

TEST_F(ModalDrawGlTest, theModalShowsItsOwnBackgroundAndTheBackdropDimsOnlyWhatIsBehindIt) {
  const ImVec4 popup = ImGui::GetStyle().Colors[ImGuiCol_PopupBg];
  const ImVec4 dim = ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg];
  // Inside the modal, below its title: the popup colour over the backdrop
  // over black.
  const auto overBackdrop = [&](float popupChannel, float dimChannel) {
    return popupChannel * popup.w + dimChannel * dim.w * (1.0f - popup.w);
  };
  const Ogre::ColourValue inside = GlTestWindow::pixelOf(*engine->getWindow(), 550, 450);
  EXPECT_NEAR(inside.r, overBackdrop(popup.x, dim.x), 0.02f);
  EXPECT_NEAR(inside.g, overBackdrop(popup.y, dim.y), 0.02f);
  EXPECT_NEAR(inside.b, overBackdrop(popup.z, dim.z), 0.02f);
  // Beside it, the black view under the backdrop.
  const Ogre::ColourValue outside = GlTestWindow::pixelOf(*engine->getWindow(), 1500, 900);
  EXPECT_NEAR(outside.r, dim.x * dim.w, 0.02f);
}
