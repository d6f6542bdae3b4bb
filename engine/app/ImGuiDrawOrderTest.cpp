#include "engine/app/ImGuiDrawOrder.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

struct Command {
  unsigned int offset;
  unsigned int count;
};

std::vector<ImDrawIdx> indicesOf(const ImDrawList& list) { return {list.IdxBuffer.begin(), list.IdxBuffer.end()}; }

bool inCommandOrder(const ImDrawList& list) {
  unsigned int next = 0;
  for (const ImDrawCmd& command : list.CmdBuffer) {
    if (command.ElemCount > 0 && command.IdxOffset != next) return false;
    next += command.ElemCount;
  }
  return true;
}

// One frame with a window and a modal popup over it.
void drawModalOverAWindow() {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::Begin("Under", nullptr, ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted("under the modal");
  ImGui::End();
  ImGui::OpenPopup("Modal");
  if (ImGui::BeginPopupModal("Modal")) {
    ImGui::TextUnformatted("in the modal");
    ImGui::EndPopup();
  }
  ImGui::Render();
}

bool everyListInOrder() {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    if (!inCommandOrder(*data->CmdLists[i])) return false;
  }
  return true;
}

}  // namespace

TEST(ImGuiDrawOrder, eachCommandGetsItsOwnIndicesInCommandOrder) {
  struct Case {
    const char* what;
    std::vector<Command> commands;
    std::vector<ImDrawIdx> expected;
  };
  const std::vector<Case> cases{
      {"already in order", {{0, 3}, {3, 3}}, {0, 1, 2, 3, 4, 5}},
      {"last moved to the front", {{3, 3}, {0, 3}}, {3, 4, 5, 0, 1, 2}},
      {"moved to the front, an empty one after", {{3, 3}, {0, 3}, {6, 0}}, {3, 4, 5, 0, 1, 2}},
  };
  ImGuiContextScope context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImDrawList list(ImGui::GetDrawListSharedData());
    for (ImDrawIdx i = 0; i < 6; ++i) list.IdxBuffer.push_back(i);
    for (const Command& command : c.commands) {
      ImDrawCmd drawCommand;
      drawCommand.IdxOffset = command.offset;
      drawCommand.ElemCount = command.count;
      list.CmdBuffer.push_back(drawCommand);
    }
    ImGuiDrawOrder::putIndicesInCommandOrder(list);
    EXPECT_EQ(indicesOf(list), c.expected);
    EXPECT_TRUE(inCommandOrder(list));
  }
}

TEST(ImGuiDrawOrder, aModalsDimmedBackdropNoLongerBreaksTheOrderOnceInstalled) {
  ImGuiContextScope context;
  drawModalOverAWindow();
  drawModalOverAWindow();
  EXPECT_FALSE(everyListInOrder()) << "ImGui puts the backdrop first without the hook";
  ImGuiDrawOrder::install(ImGui::GetCurrentContext());
  drawModalOverAWindow();
  EXPECT_TRUE(everyListInOrder());
}
