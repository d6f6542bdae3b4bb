#pragma once

#include "engine/engineui/BaseUI.h"
#include "utils/core/ZrvLog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <exception>

namespace Zorvane3D::DialogFrame {

// A length of the editor's dialogs times the overlay's pixel ratio when
// that is above 1.
inline float scaled(float length) { return length * BaseUI::uiScale(); }

// Dims the whole display behind an open dialog.
inline void dimBackground() {
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, 0x96000000u);
}

// Runs a dialog's drawing. A failure is logged as "Error in <where>: ..."
// and the windows and popups it left begun are ended, so the frame ends on
// balanced ImGui stacks and later frames draw normally.
template <class Body>
void guarded(const char* where, Body&& body) {
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  try {
    body();
  } catch (const std::exception& error) {
    BaseUI::recoverImGuiWindowsTo(depth);
    ZrvLog::error(where, error.what());
  } catch (...) {
    BaseUI::recoverImGuiWindowsTo(depth);
    ZrvLog::unknownError(where);
  }
}

}  // namespace Zorvane3D::DialogFrame
