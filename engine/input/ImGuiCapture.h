#pragma once

struct ImGuiWindow;

namespace Zorvane3D::ImGuiCapture {

// Both answer false while there is no ImGui context (a headless engine).

// Whether a pointer at (x, y) window pixels is over what ImGui drew last
// frame, as ImGui will judge it at its next frame: any window, child,
// popup or menu that takes mouse input, anywhere while a popup or modal is
// open, or while ImGui moves a window. Between frames (input is handled
// there), so it answers for the picture the user pointed at.
bool panelsAt(float x, float y);

// Whether a window that takes mouse input covers (x, y) in the picture of
// ImGui's last frame, as ImGui's hovered-window search would judge the
// mouse there; inside a frame as well as between frames. For a point that
// is not the mouse's: a two-finger tap lands where the fingers were, while
// the mouse may rest over a panel elsewhere. With `apartFrom`, the window
// of that name and the popups and children opened from it are left out.
bool windowAt(float x, float y, const char* apartFrom = nullptr);

// Whether `window` is the one named `name`, or a popup or child window
// opened from it.
bool isWithin(const ImGuiWindow* window, const char* name);

// Whether a text field has keyboard focus after ImGui's last frame (a field
// clicked in that frame counts already).
bool textFieldFocused();

// Whether a modal dialog is open after ImGui's last frame.
bool modalOpen();

// Whether a key pressed now is the panels' alone (SDL key codes): any key
// while a text field has the keyboard, and Escape while a modal dialog is
// open, which cancels the dialog (`BaseUI::beginPopupModal`) and must not
// also let go of the scene's selection.
bool keyTaken(int key);

}  // namespace Zorvane3D::ImGuiCapture
