#pragma once

#include <imgui.h>

#include <vector>

namespace Zorvane3D {

// Gives a field the keyboard when its dialog or bar opens, so that the user
// types at once: from `request` the field asks for the keyboard every frame
// until it has it (a menu closing or a window appearing in the same frame
// may drop one request), and its text is selected, so typing replaces it.
// What was typed meanwhile, while no other field held the keyboard, is not
// lost: it reaches the field once the field has the keyboard. Desktop only:
// on a touch screen a tap brings the on-screen keyboard. Main thread.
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
  void before();
  void after();

  bool waiting = false;
  // The field has the keyboard; the typing held goes in this frame.
  bool delivering = false;
  int framesLeft = 0;
  // Typed in earlier frames, whose queues ImGui has emptied, in order.
  std::vector<ImWchar> held;
  // Typed this frame (`keptFrame`), still in ImGui's queue.
  std::vector<ImWchar> typedNow;
  int keptFrame = -1;
};

}  // namespace Zorvane3D
