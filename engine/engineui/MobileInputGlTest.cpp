// The panels' fields on a whole engine under Xvfb, typed into and clicked
// through the engine's input chain as outside agents and users do, and the
// engine UI's last layer drawn over a host's panels.
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/TestPanel.h"
#include "engine/engineui/VirtualKeyboard.h"

#include <OgreFrameListener.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A host at 1920 x 1080 that draws its panels, then the engine UI's last
// layer, as the editor and the player do; mobile while the test says so.
class OverlayHostEngine : public FullHdHostEngine {
 public:
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    FullHdHostEngine::preViewportUpdate(event);
    if (overlay) drawOverlay(event);
  }
  bool overlay = true;
};

class FieldPanel : public TestPanel {
 public:
  FieldPanel() : TestPanel("fields") {}
  char text[32] = "";
  int count = 0;
};

class FieldGlTest : public HostEngineTestOf<OverlayHostEngine> {
 protected:
  ImVec2 centreOf(const std::string& label) { return tracker.findTarget(label, 0, false, true).center; }
  static void beginPanel() {
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(600, 300));
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
  }
  Ogre::ColourValue pixel(unsigned x, unsigned y) { return GlTestWindow::pixelOf(*engine->getWindow(), x, y); }

  FieldPanel panel;
};

}  // namespace

TEST_F(FieldGlTest, typingIntoAFieldReportsEachTextOnTheFramesItChanged) {
  ASSERT_NE(ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavNoCaptureKeyboard, 0)
      << "the engine keeps keyboard navigation from claiming the keys";
  std::vector<std::string> changes;
  int changedFrames = 0;
  char silent[32] = "";
  engine->hostUi = [&] {
    beginPanel();
    if (panel.inputText("Name", panel.text, sizeof panel.text,
                        [&](const std::string& text) { changes.push_back(text); })) {
      ++changedFrames;
    }
    panel.inputText("Silent", silent, sizeof silent, nullptr);
    ImGui::End();
  };
  frames(3);
  agentClick(centreOf("Name"));
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "Name took no keyboard";
  agentType("a");
  agentType("b");
  EXPECT_TRUE(framesUntil([this] { return std::string(panel.text) == "ab"; })) << panel.text;
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
  EXPECT_EQ(changedFrames, 2);

  const ImGuiID name = ImGui::GetActiveID();
  agentClick(centreOf("Silent"));
  ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() != 0 && ImGui::GetActiveID() != name; })) << "Silent";
  agentType("c");
  EXPECT_TRUE(framesUntil([&] { return std::string(silent) == "c"; })) << "a field without a callback still takes its text";
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(FieldGlTest, theNumberFieldsPlusAddsOneAndAHundredWithCtrlHeld) {
  int changes = 0;
  ImVec2 plus;
  engine->hostUi = [&] {
    beginPanel();
    panel.inputInt("##count", &panel.count, [&] { ++changes; });
    // Without a label the field's group ends with its "+" button.
    const float button = ImGui::GetFrameHeight();
    const ImVec2 max = ImGui::GetItemRectMax();
    plus = ImVec2(max.x - button / 2, max.y - button / 2);
    ImGui::End();
  };
  frames(3);
  agentClick(plus);
  EXPECT_TRUE(framesUntil([this] { return panel.count == 1; })) << "+";
  EXPECT_EQ(changes, 1);

  std::string error;
  ZrvInputStep ctrlDown{3};
  ctrlDown.key = "Ctrl";
  ZrvInputStep move{0, static_cast<int>(plus.x), static_cast<int>(plus.y)};
  move.seconds = 0.05f;
  ZrvInputStep down{1};
  ZrvInputStep wait{6};
  wait.seconds = 0.05f;
  ZrvInputStep up{2};
  ZrvInputStep ctrlUp{4};
  ctrlUp.key = "Ctrl";
  ASSERT_TRUE(engine->queueSyntheticSequence({ctrlDown, move, down, wait, up, wait, ctrlUp}, error)) << error;
  playQueued();
  EXPECT_TRUE(framesUntil([this] { return panel.count == 101; })) << "Ctrl and +";
  EXPECT_EQ(changes, 2);
}

// The keyboard at the bottom of the display: above it the host's panel, on
// it the keyboard's own colours, once the host has drawn the last layer.
TEST_F(FieldGlTest, onTouchTheLastLayerShowsTheKeyboardOverTheHostsPanels) {
  engine->mobile = true;
  engine->hostUi = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
    ImGui::Begin("Cover", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::End();
    ImGui::PopStyleColor();
  };
  ASSERT_NE(engine->getVirtualKeyboard(), nullptr);
  engine->getVirtualKeyboard()->setVisible(true);
  const auto isRed = [](const Ogre::ColourValue& c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; };
  for (const bool overlay : {true, false}) {
    SCOPED_TRACE(overlay ? "with the last layer" : "without it");
    engine->overlay = overlay;
    frames(3);
    EXPECT_TRUE(isRed(pixel(20, 500))) << "the host's panel above the keyboard";
    const Ogre::ColourValue key = pixel(20, 880);
    const Ogre::ColourValue gap = pixel(193, 880);
    if (overlay) {
      EXPECT_NEAR(key.r * 255, 71, 6);
      EXPECT_NEAR(key.b * 255, 84, 6);
      EXPECT_NEAR(gap.r * 255, 30, 6);
      EXPECT_NEAR(gap.b * 255, 35, 6);
    } else {
      EXPECT_TRUE(isRed(key));
      EXPECT_TRUE(isRed(gap));
    }
  }
}
