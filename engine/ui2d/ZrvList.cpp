#include "engine/ui2d/ZrvList.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zorvane3D {

ZrvList::ZrvList() : imguiId("##zrvList_" + std::to_string(reinterpret_cast<std::uintptr_t>(this))) {}

void ZrvList::setListWidth(float value) {
  listWidth = value;
  updateRect();
}

void ZrvList::setListHeight(float value) {
  listHeight = value;
  updateRect();
}

std::string ZrvList::getSelectedItem() const {
  if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= items.size()) return {};
  return items[static_cast<std::size_t>(selectedIndex)];
}

// While the viewport has no area the last layout stays.
void ZrvList::updateRect() {
  if (viewport.width <= 0.0f || viewport.height <= 0.0f) return;
  placeBox(listWidth * scaleX * unitX(), listHeight * scaleY * unitY());
}

// Only the visible rows are submitted. Each row is a selectable with an id
// of its own and the item's text drawn unformatted, so "##" in an item
// shows as typed and never changes the row's id; a capture records the row
// under that text.
void ZrvList::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible) return;
  updateRect();
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  ImGui::SetNextWindowPos(ImVec2(rect.left, rect.top), ImGuiCond_None, ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_None);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2.0f, 2.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f));
  Zorvane3DEngine* live = liveEngine();
  const bool running = live && live->isRunning();
  // A list that appears (made again while its item is typed in the
  // properties panel) leaves the keyboard where it is.
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin(imguiId.c_str(), nullptr, ownWindowFlags(kFlags))) {
    const ImGuiSelectableFlags flags = running ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_Disabled;
    const ImU32 textColour = ImGui::GetColorU32(running ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(items.size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        ImGui::PushID(i);
        const bool clicked = ImGui::Selectable("##row", selectedIndex == i, flags);
        const std::string& item = items[static_cast<std::size_t>(i)];
        RecordedWidgets::recordLastItemText(item, 0);
        ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), textColour, item.data(),
                                            item.data() + item.size());
        if (running && clicked) selectedIndex = i;
        ImGui::PopID();
      }
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

void ZrvList::initLua(lua_State* L) {
  LuaClass<ZrvList> type(L, "ZrvList");
  type.factories([] { return std::make_shared<ZrvList>(); }).bases<ZrvBox2D, ZrvBase2D>();
  type.method("init", &ZrvList::init)
      .method("addToScene", [](ZrvList& list) { list.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvList>);
  bindCommon2DMembers(type);
  type.property("listWidth", &ZrvList::getListWidth, &ZrvList::setListWidth)
      .property("listHeight", &ZrvList::getListHeight, &ZrvList::setListHeight)
      .property("addItem", [](ZrvList&) { return ZrvList::getAddItem(); }, &ZrvList::setAddItem)
      .property("selectedIndex", &ZrvList::getSelectedIndex, &ZrvList::setSelectedIndex)
      .readOnly("selectedItem", &ZrvList::getSelectedItem);
}

}  // namespace Zorvane3D
