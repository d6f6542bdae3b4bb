/*
 * Lays out and draws a text field as a borderless ImGui window over the object's rectangle. Each
 * draw recomputes the rectangle, places the window there and lets ImGui edit the text in place
 * while a game runs. In edit mode the same widget is drawn disabled on a copy.
 */
#include "engine/ui2d/ZrvTextInput.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/ui2d/Common2DMembers.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Zorvane3D {

ZrvTextInput::ZrvTextInput()
    : imguiId("##zrvTextInput_" + std::to_string(reinterpret_cast<std::uintptr_t>(this))) {}

void ZrvTextInput::setWidth(float value) {
  width = value;
  updateRect();
}

// While the viewport has no area the last layout stays.
void ZrvTextInput::updateRect() {
  if (viewport.width <= 0.0f || viewport.height <= 0.0f) return;
  // The width follows the object's scale and the canvas unit: 200 units at scale 1 and half a
  // pixel per unit give 100 pixels.
  placeBox(width * scaleX * unitX(), 30.0f * scaleY * unitY());
}

void ZrvTextInput::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible) return;
  updateRect();
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  ImGui::SetNextWindowPos(ImVec2(rect.left, rect.top), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2.0f, 2.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  // std::clamp lets NaN through, since comparisons with it are false, so NaN is turned into 0
  // first.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, 0x00000000u);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0x14FFFFFFu);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0x22FFFFFFu);
  Zorvane3DEngine* live = liveEngine();
  const bool running = live && live->isRunning();
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin(imguiId.c_str(), nullptr, ownWindowFlags(kFlags))) {
    const float pad = (ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeight()) * 0.5f;
    // Half the spare height goes above the input, which centres it; a window lower than the input
    // gets no padding.
    if (pad > 0.0f) ImGui::Dummy(ImVec2(0.0f, pad));
    // A tiny negative width makes ImGui stretch the item to the window's right edge.
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (running) {
      RecordedWidgets::inputText("##input", text);
    } else {
      // A copy, so nothing can change the script's text in edit mode.
      std::string shown = text;
      ImGui::BeginDisabled();
      RecordedWidgets::inputText("##input", shown);
      ImGui::EndDisabled();
    }
  }
  // ImGui wants End after each Begin, even when Begin returned false. The pops below must match
  // the three colours and three style variables pushed above.
  ImGui::End();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
}

void ZrvTextInput::initLua(lua_State* L) {
  LuaClass<ZrvTextInput> type(L, "ZrvTextInput");
  type.factories([] { return std::make_shared<ZrvTextInput>(); }).bases<ZrvBox2D, ZrvBase2D>();
  type.method("init", &ZrvTextInput::init)
      .method("addToScene", [](ZrvTextInput& input) { input.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvTextInput>);
  bindCommon2DMembers(type);
  type.property("width", &ZrvTextInput::getWidth, &ZrvTextInput::setWidth)
      .property("height", &ZrvTextInput::getHeight, &ZrvTextInput::setHeight)
      .property("text", &ZrvTextInput::getText, &ZrvTextInput::setText);
}

}  // namespace Zorvane3D
