// A press and release told apart as a click or a drag, by the frames ImGui
// sees: the pointer's path from the press, frame by frame, to the release.
#include "engine/input/ImGuiClick.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <vector>

using namespace Zorvane3D;

namespace {

struct Frame {
  ImVec2 pointer;
  bool down;
};

// Plays the frames and answers, for each, whether the right button's
// release ended a click.
std::vector<bool> play(const std::vector<Frame>& frames) {
  std::vector<bool> answers;
  ImGuiIO& io = ImGui::GetIO();
  for (const Frame& frame : frames) {
    io.MousePos = frame.pointer;
    io.MouseDown[ImGuiMouseButton_Right] = frame.down;
    ImGui::NewFrame();
    answers.push_back(ImGuiClick::releasedAsClick(ImGuiMouseButton_Right));
    ImGui::EndFrame();
  }
  return answers;
}

TEST(ImGuiClickTest, aReleaseWithinTheDragThresholdOfItsPressIsAClickAnyOtherADrag) {
  struct Case {
    const char* path;
    std::vector<Frame> frames;
    bool click;
  };
  const ImVec2 at(400, 300);
  const auto off = [at](float dx, float dy) { return ImVec2(at.x + dx, at.y + dy); };
  const Case cases[] = {
      {"still", {{at, false}, {at, true}, {at, true}, {at, false}}, true},
      // Fast input: the press in one frame, the motion and the release in the next.
      {"a wiggle let go of in one frame", {{at, false}, {at, true}, {off(4, -4), false}}, true},
      {"60 pixels let go of in one frame", {{at, false}, {at, true}, {off(60, 0), false}}, false},
      {"exactly the threshold", {{at, false}, {at, true}, {off(0, 6), false}}, false},
      {"60 pixels over six frames",
       {{at, false}, {at, true}, {off(10, 0), true}, {off(20, 0), true}, {off(30, 0), true},
        {off(40, 0), true}, {off(50, 0), true}, {off(60, 0), true}, {off(60, 0), false}},
       false},
      {"out and back to the press", {{at, false}, {at, true}, {off(-30, 20), true}, {off(0, 1), true}, {at, false}},
       false},
      {"a pointer that left the window", {{at, false}, {at, true}, {ImVec2(-FLT_MAX, -FLT_MAX), false}}, false},
  };
  for (const Case& each : cases) {
    Testing::ImGuiContextScope context;
    const std::vector<bool> answers = play(each.frames);
    // Only the release's frame may answer true.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_FALSE(answers[i]) << each.path << ", frame " << i;
    EXPECT_EQ(answers.back(), each.click) << each.path;
  }
}

TEST(ImGuiClickTest, theNextClickIsJudgedFromItsOwnPress) {
  Testing::ImGuiContextScope context;
  const std::vector<bool> answers =
      play({{ImVec2(100, 100), true}, {ImVec2(300, 100), false}, {ImVec2(300, 100), true}, {ImVec2(302, 101), false},
            {ImVec2(302, 101), false}});
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, false}));
}

TEST(ImGuiClickTest, noContextNoClick) {
  ImGuiContext* current = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(nullptr);
  EXPECT_FALSE(ImGuiClick::releasedAsClick(ImGuiMouseButton_Right));
  ImGui::SetCurrentContext(current);
}

}  // namespace
