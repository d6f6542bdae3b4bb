#pragma once

#include <imgui.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Zorvane3D {

// A text field with a fixed-size buffer of its own, for the engine's dialogs
// (sign-in, open project). Like the panels' fields it is ImGui's own on the
// desktop and read-only in mobile mode, where a tap binds the on-screen
// keyboard to it; it has no change callback: the dialogs read `getText`.
// A binding writes only while the field lives. Main thread only.
class DialogTextInput {
 public:
  // `bufferSize` counts the terminating NUL (at least 1 is kept).
  explicit DialogTextInput(std::size_t bufferSize);
  DialogTextInput(const DialogTextInput&) = delete;
  DialogTextInput& operator=(const DialogTextInput&) = delete;

  std::string getText() const { return buffer.get(); }
  // Keeps as much of `text` as fits, whole UTF-8 characters only.
  void setText(const std::string& text);
  void clear();
  // Draws the field `width` pixels wide (when 0: 400, or the room left on
  // the line when that is less), with ImGui's input text `flags`. True on
  // the desktop frames the text changed; false in mobile mode.
  bool draw(const char* label, ImGuiInputTextFlags flags, float width);

  // Whether the field had keyboard focus when last drawn.
  bool focused = false;

 private:
  const std::size_t bufferSize;
  const std::unique_ptr<char[]> buffer;
  // Lives exactly as long as the field: a keyboard binding holds it weakly.
  const std::shared_ptr<const void> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
