#include "engine/engineui/ModalFit.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D::ModalFit {

void fitNext(const char* name) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImVec2 display = g.IO.DisplaySize;
  if (display.x <= 0.0f || display.y <= 0.0f) return;
  const ImGuiNextWindowData& next = g.NextWindowData;

  // The owner's limits on an axis count when it set both ends (ImGui's
  // rule); each is brought within the display.
  ImVec2 least(0.0f, 0.0f);
  ImVec2 most = display;
  if (next.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) {
    const ImRect& asked = next.SizeConstraintRect;
    if (asked.Min.x >= 0.0f && asked.Max.x >= 0.0f) {
      least.x = ImMin(asked.Min.x, display.x);
      most.x = ImMin(asked.Max.x, display.x);
    }
    if (asked.Min.y >= 0.0f && asked.Max.y >= 0.0f) {
      least.y = ImMin(asked.Min.y, display.y);
      most.y = ImMin(asked.Max.y, display.y);
    }
  }
  ImGui::SetNextWindowSizeConstraints(least, most, next.SizeCallback, next.SizeCallbackUserData);

  // Where ImGui would put it this frame: the owner's position when it
  // applies now, else where the window stood; a window not made yet is
  // centred by ImGui and hidden for its first, measuring frame.
  ImGuiWindow* window = ImGui::FindWindowByName(name);
  ImVec2 size = window ? window->SizeFull : ImVec2(0.0f, 0.0f);
  if (next.Flags & ImGuiNextWindowDataFlags_HasSize) {
    if (next.SizeVal.x > 0.0f) size.x = next.SizeVal.x;
    if (next.SizeVal.y > 0.0f) size.y = next.SizeVal.y;
  }
  size = ImClamp(size, least, most);
  const bool ownerPlaces = (next.Flags & ImGuiNextWindowDataFlags_HasPos) &&
                           (!window || (next.PosCond & window->SetWindowPosAllowFlags));
  ImVec2 corner;
  if (ownerPlaces) {
    corner = ImVec2(next.PosVal.x - size.x * next.PosPivotVal.x, next.PosVal.y - size.y * next.PosPivotVal.y);
  } else if (window) {
    corner = window->Pos;
  } else {
    return;
  }
  const ImVec2 farthest(ImMax(display.x - size.x, 0.0f), ImMax(display.y - size.y, 0.0f));
  const ImVec2 inside = ImClamp(corner, ImVec2(0.0f, 0.0f), farthest);
  if (inside.x != corner.x || inside.y != corner.y) {
    ImGui::SetNextWindowPos(inside, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
  }
}

}  // namespace Zorvane3D::ModalFit
