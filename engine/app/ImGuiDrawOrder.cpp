#include "engine/app/ImGuiDrawOrder.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D::ImGuiDrawOrder {

void putIndicesInCommandOrder(ImDrawList& list) {
  unsigned int next = 0;
  bool ordered = true;
  for (const ImDrawCmd& command : list.CmdBuffer) {
    ordered = ordered && command.IdxOffset == next;
    next += command.ElemCount;
  }
  if (ordered) return;
  ImVector<ImDrawIdx> indices;
  indices.reserve(list.IdxBuffer.Size);
  for (ImDrawCmd& command : list.CmdBuffer) {
    const unsigned int from = command.IdxOffset;
    command.IdxOffset = static_cast<unsigned int>(indices.Size);
    for (unsigned int i = 0; i < command.ElemCount && from + i < static_cast<unsigned int>(list.IdxBuffer.Size); ++i) {
      indices.push_back(list.IdxBuffer[static_cast<int>(from + i)]);
    }
  }
  list.IdxBuffer.swap(indices);
}

void install(ImGuiContext* context) {
  if (!context) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_RenderPost;
  hook.Callback = [](ImGuiContext*, ImGuiContextHook*) {
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid) return;
    for (int i = 0; i < data->CmdListsCount; ++i) putIndicesInCommandOrder(*data->CmdLists[i]);
  };
  ImGui::AddContextHook(context, &hook);
}

}  // namespace Zorvane3D::ImGuiDrawOrder
