#pragma once

#include <imgui.h>

namespace Zorvane3D::DefaultButton {

// A dialog's default button (Save, OK, Login, Export, Open): pressed by a
// click, as any button, and by Enter in a one-line text field of the same
// dialog (its window or one of that window's child windows) in this frame.
// A disabled button is not pressed, and one Enter presses one button. The
// button is drawn after the dialog's fields, which see the Enter first.
// Recorded like `RecordedWidgets::button`. Main thread, inside a frame.
bool button(const char* label, const ImVec2& size = ImVec2(0, 0));

// Whether Enter (or the keypad's) went down in this frame; with `repeat`,
// also when a held one repeats.
bool enterPressed(bool repeat);

// Enter that was typed for the field just drawn before it had the keyboard
// (FieldFocus holds it): presses the default button of the field's dialog
// in this frame, as Enter in the field would.
void pressForLastField();

}  // namespace Zorvane3D::DefaultButton
