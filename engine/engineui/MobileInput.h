#pragma once

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

class Zorvane3DEngine;

// Text and number fields that work both ways: on the desktop they are
// ImGui's own, typed into with the physical keyboard; in mobile mode they
// are drawn read-only, and a tap opens the on-screen keyboard bound to the
// field, which then reports every change between frames. Every field is
// recorded for outside agents as Inputable.
//
// A binding writes into the caller's buffer (or integer) long after the call
// that drew it. `keeper` is whatever keeps that storage alive (the panel
// that owns it): once the keeper is gone, the binding writes nothing and
// calls nothing. `engine` may be null, which only disables the keyboard.
// Main thread only, inside the frame's ImGui frame.
class MobileInput {
 public:
  using Keeper = std::weak_ptr<const void>;
  using TextChanged = std::function<void(const std::string&)>;

  // True while a living application context says it runs on a touch
  // platform.
  static bool isMobileMode();

  // A single-line field, with `hint` shown while empty when not null. On
  // the desktop true on the frames the text changed, `onChange` then called
  // with the whole text; always false in mobile mode. A field drawn with
  // ImGui's password flag binds the keyboard as secret.
  static bool inputText(Zorvane3DEngine* engine, const char* label, char* buffer, std::size_t bufferSize,
                        TextChanged onChange, const char* hint, bool numericOnly, ImGuiInputTextFlags flags,
                        Keeper keeper);
  static bool inputTextMultiline(Zorvane3DEngine* engine, const char* label, char* buffer, std::size_t bufferSize,
                                 const ImVec2& size, TextChanged onChange, ImGuiInputTextFlags flags, Keeper keeper);
  // The same on a buffer that grows with its text, typed or pasted on the
  // desktop or through the on-screen keyboard: nothing is ever cut. The
  // text ends at its first zero byte; the vector always holds one after it.
  static bool inputTextMultiline(Zorvane3DEngine* engine, const char* label, std::vector<char>& buffer,
                                 const ImVec2& size, TextChanged onChange, ImGuiInputTextFlags flags, Keeper keeper);
  // Steps of 1, and 100 with Ctrl held. Values beyond an int's range are
  // stored as its nearest end, never wrapped.
  static bool inputInt(Zorvane3DEngine* engine, const char* label, int* value, std::function<void()> onChange,
                       Keeper keeper);

  // Right after a field was submitted: when it was just tapped and the
  // engine's keyboard is not in its closing guard, binds the keyboard to it
  // (named by its label without a leading "##") with `currentValue`, and
  // shows it.
  static void openKeyboardOnTap(Zorvane3DEngine* engine, const char* label, const std::string& currentValue,
                                TextChanged onChange, bool numericOnly, bool secret = false);

  // Zero-fills the buffer, then copies as much of `text` as fits before the
  // terminating NUL, whole UTF-8 characters only.
  static void storeText(char* buffer, std::size_t bufferSize, std::string_view text);
  // The integer of the text's leading sign and digits after any white
  // space, held at an int's ends; 0 when there are no digits.
  static int parseInt(std::string_view text);
};

}  // namespace Zorvane3D
