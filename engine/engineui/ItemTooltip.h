#pragma once
// The tooltip of the item just drawn. Every panel shows its tooltips
// through here: ImGui refuses (with an assertion that ends the program) a
// tooltip window that appears outside a modal dialog in the frame that
// dialog opens, as when the pointer rests on a bar's button while a menu
// entry opens a dialog.
#include <string>

namespace Zorvane3D {

// Whether a tooltip begun in the current window may show now: always,
// unless a modal dialog is open and the current window is not inside it.
bool tooltipMayShow();

// Shows `text` as the tooltip when it may show.
void showTooltip(const std::string& text);

}  // namespace Zorvane3D
