#pragma once

#include <imgui.h>

#include <string_view>

namespace Zorvane3D {

// A dialog's sentence in `colour`, wrapped at the right edge of the window
// being drawn (inside its padding), or at `wrapX` (a position in the
// window) when it is above 0: a long question or failure shows whole
// instead of running off its dialog. Every dialog's sentences go through
// here. Main thread, inside an ImGui window.
inline void wrappedText(const ImVec4& colour, std::string_view text, float wrapX = 0.0f) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(wrapX);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

}  // namespace Zorvane3D
