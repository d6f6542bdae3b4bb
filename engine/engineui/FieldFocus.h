#pragma once

#include <imgui.h>

#include <vector>

namespace Zorvane3D {

// Gives a field the keyboard when its dialog or bar opens, so that the user
// types at once: from `request` the field asks for the keyboard every frame
// until it has it (a menu closing or a window appearing in the same frame
// may drop one request). A one-line field's text is selected, so typing
// replaces it; a multi-line one keeps its text, the cursor at its end.
// What was typed meanwhile, while no other field held the keyboard, is not
// lost: it reaches the field once the field has the keyboard, and an Enter
// typed after it presses the dialog's default button (`DefaultButton`), as
// Enter in the field does. Desktop only: on a touch screen a tap brings the
// on-screen keyboard. Main thread.
class FieldFocus {
 public:
  // The field's dialog is shown, or opens again after another modal
  // displaced it; inside a frame, this frame's typing is kept too.
  void request();
  // Draws the field with `drawField` (one ImGui text field), asking for the
  // keyboard first while a request is pending.
  template <class Field>
  void around(Field&& drawField) {
    before();
    drawField();
    after();
  }
  bool pending() const { return waiting; }

 private:
  // Keeps this frame's characters when no field had the keyboard.
  void keepTyping();
  // Enter let go of the one-line field in the last frame and its dialog is
  // still the one in front.
  bool takesBackAfterEnter() const;
  void before();
  void after();

  bool waiting = false;
  // The field has the keyboard; the typing held goes in this frame.
  bool delivering = false;
  // Enter was typed while the field waited (not in the frame of a
  // request, whose Enter belongs to what opened the dialog).
  bool enterHeld = false;
  int requestFrame = -1;
  int framesLeft = 0;
  // The frame in which Enter let go of the field.
  int enterLeftFrame = -1;
  // Taken back after Enter: the text is not selected, the cursor goes
  // back to `enterCursor`, where Enter found it.
  bool keepCursor = false;
  int enterCursor = 0;
  // Typed in earlier frames, whose queues ImGui has emptied, in order.
  std::vector<ImWchar> held;
  // Typed this frame (`keptFrame`), still in ImGui's queue.
  std::vector<ImWchar> typedNow;
  int keptFrame = -1;
};

}  // namespace Zorvane3D
