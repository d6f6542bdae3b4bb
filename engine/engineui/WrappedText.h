#pragma once

#include "engine/engineui/RecordedWidgets.h"

#include <imgui.h>

#include <string_view>

namespace Zorvane3D {

namespace WrappedTextDetail {
template <typename Draw>
void inColourWrapped(const ImVec4& colour, float wrapX, Draw draw) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(wrapX);
  draw();
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}
}  // namespace WrappedTextDetail

// A dialog's sentence in `colour`, wrapped at the right edge of the window
// being drawn (inside its padding), or at `wrapX` (a position in the
// window) when it is above 0: a long question or failure shows whole
// instead of running off its dialog. Every dialog's sentences go through
// here. Main thread, inside an ImGui window.
inline void wrappedText(const ImVec4& colour, std::string_view text, float wrapX = 0.0f) {
  WrappedTextDetail::inColourWrapped(colour, wrapX, [text] { ImGui::TextUnformatted(text.data(), text.data() + text.size()); });
}

// The same, recorded under `strId` with the sentence as its label, for
// what agents and tests read of a dialog (an error, a failure's reason).
inline void recordedWrappedText(const char* strId, const ImVec4& colour, std::string_view text, float wrapX = 0.0f) {
  WrappedTextDetail::inColourWrapped(colour, wrapX, [&] { RecordedWidgets::textItem(strId, text, text); });
}

}  // namespace Zorvane3D
