/*
 * Draws each field through RecordedWidgets, then takes one of two paths. On the desktop the widget
 * edits the caller's storage and the change callback runs inside the call. In mobile mode the
 * widget only displays the value, and a tap hands the keyboard a callback that outlives the call.
 * That callback holds a pointer or reference to the caller's storage, so it locks the keeper
 * before it writes.
 */
#include "engine/engineui/MobileInput.h"

#include "engine/app/ZrvAppContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "utils/net/Utf8Cut.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace Zorvane3D {

namespace {

// Mobile fields only show their text; the on-screen keyboard edits it.
constexpr ImGuiInputTextFlags kReadOnly = ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_NoUndoRedo;
// Frames after a tap during which the keyboard does not take it for a tap
// outside itself.
constexpr int kOpenGuardFrames = 3;

// The darker frame of a read-only mobile field, for the scope of a draw.
class MobileLook {
 public:
  MobileLook() { ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.2f, 0.2f, 0.2f, 1.0f)); }
  ~MobileLook() { ImGui::PopStyleColor(); }
  // A copy's destructor would pop a colour that was never pushed.
  MobileLook(const MobileLook&) = delete;
  MobileLook& operator=(const MobileLook&) = delete;
};

// The keyboard's callback for a text buffer: stores each new text, then
// reports it, while the buffer's keeper lives.
MobileInput::TextChanged bufferWriter(char* buffer, std::size_t bufferSize, MobileInput::TextChanged onChange,
                                      MobileInput::Keeper keeper) {
  return [buffer, bufferSize, onChange = std::move(onChange), keeper = std::move(keeper)](const std::string& text) {
    // The lock is held until the callback returns, so the storage stays alive while onChange runs.
    // An empty keeper never locks, and a field bound with one ignores the keyboard's text.
    const auto alive = keeper.lock();
    if (!alive) return;
    MobileInput::storeText(buffer, bufferSize, text);
    // Reports the whole text even when the buffer took only part of it: with 8 bytes, "abcdefghij"
    // is stored as "abcdefg" and reported in full.
    if (onChange) onChange(text);
  };
}

// ImGui asks for a larger buffer when an edit does not fit: a paste is
// never cut at the buffer's end.
int growBuffer(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* buffer = static_cast<std::vector<char>*>(data->UserData);
    // Only grows: a request for 40 bytes leaves a 64-byte vector at 64. Resizing can move the
    // storage, so ImGui has to be given the new pointer and size before it goes on editing.
    buffer->resize(std::max<std::size_t>(static_cast<std::size_t>(data->BufSize), buffer->size()), '\0');
    data->Buf = buffer->data();
    data->BufSize = static_cast<int>(buffer->size());
  }
  return 0;
}

}  // namespace

bool MobileInput::isMobileMode() {
  // Without a context the fields behave as on the desktop.
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  return context && context->isMobile();
}

bool MobileInput::inputText(Zorvane3DEngine* engine, const char* label, char* buffer, std::size_t bufferSize,
                            TextChanged onChange, const char* hint, bool numericOnly, ImGuiInputTextFlags flags,
                            Keeper keeper) {
  const auto draw = [&](ImGuiInputTextFlags drawFlags) {
    return hint ? RecordedWidgets::inputTextWithHint(label, hint, buffer, bufferSize, drawFlags)
                : RecordedWidgets::inputText(label, buffer, bufferSize, drawFlags);
  };
  if (!isMobileMode()) {
    const bool changed = draw(flags);
    if (changed && onChange) onChange(buffer);
    return changed;
  }
  const MobileLook look;
  draw(flags | kReadOnly);
  openKeyboardOnTap(engine, label, buffer, bufferWriter(buffer, bufferSize, std::move(onChange), std::move(keeper)),
                    numericOnly, (flags & ImGuiInputTextFlags_Password) != 0);
  return false;
}

bool MobileInput::inputTextMultiline(Zorvane3DEngine* engine, const char* label, char* buffer,
                                     std::size_t bufferSize, const ImVec2& size, TextChanged onChange,
                                     ImGuiInputTextFlags flags, Keeper keeper) {
  if (!isMobileMode()) {
    const bool changed = RecordedWidgets::inputTextMultiline(label, buffer, bufferSize, size, flags);
    if (changed && onChange) onChange(buffer);
    return changed;
  }
  const MobileLook look;
  RecordedWidgets::inputTextMultiline(label, buffer, bufferSize, size, flags | kReadOnly);
  openKeyboardOnTap(engine, label, buffer, bufferWriter(buffer, bufferSize, std::move(onChange), std::move(keeper)),
                    false, (flags & ImGuiInputTextFlags_Password) != 0);
  return false;
}

bool MobileInput::inputTextMultiline(Zorvane3DEngine* engine, const char* label, std::vector<char>& buffer,
                                     const ImVec2& size, TextChanged onChange, ImGuiInputTextFlags flags,
                                     Keeper keeper) {
  // An empty vector has no byte for the terminator; a single zero makes it a valid empty string.
  if (buffer.empty()) buffer.push_back('\0');
  if (!isMobileMode()) {
    const bool changed = RecordedWidgets::inputTextMultiline(label, buffer.data(), buffer.size(), size,
                                                             flags | ImGuiInputTextFlags_CallbackResize, growBuffer,
                                                             &buffer);
    // The pointer is fetched again here because growBuffer() may have moved the storage during the
    // draw.
    if (changed && onChange) onChange(buffer.data());
    return changed;
  }
  const MobileLook look;
  RecordedWidgets::inputTextMultiline(label, buffer.data(), buffer.size(), size, flags | kReadOnly);
  // The keyboard's whole text goes in, the buffer made as large as it needs.
  openKeyboardOnTap(
      engine, label, buffer.data(),
      [&buffer, onChange = std::move(onChange), keeper = std::move(keeper)](const std::string& text) {
        // The binding refers to the vector itself and not to its bytes, so reallocation does no
        // harm, but the vector object must stay at its address as long as the keeper lives.
        const auto alive = keeper.lock();
        if (!alive) return;
        buffer.assign(text.begin(), text.end());
        buffer.push_back('\0');
        if (onChange) onChange(text);
      },
      false, (flags & ImGuiInputTextFlags_Password) != 0);
  return false;
}

bool MobileInput::inputInt(Zorvane3DEngine* engine, const char* label, int* value, std::function<void()> onChange,
                           Keeper keeper) {
  if (!isMobileMode()) {
    const bool changed = RecordedWidgets::inputInt(label, value, 1, 100, 0);
    if (changed && onChange) onChange();
    return changed;
  }
  // Room for any 32-bit int: "-2147483648" is 11 characters plus the NUL. The array ends with this
  // call, which is fine because the keyboard is given a string built from it and the binding keeps
  // only the value pointer.
  char text[32];
  std::snprintf(text, sizeof text, "%d", *value);
  const MobileLook look;
  RecordedWidgets::inputText(label, text, sizeof text, kReadOnly);
  openKeyboardOnTap(
      engine, label, text,
      [value, onChange = std::move(onChange), keeper = std::move(keeper)](const std::string& typed) {
        // Each text on the way is parsed and stored, so typing "-" and then "5" sets 0 first and
        // -5 next.
        const auto alive = keeper.lock();
        if (!alive) return;
        *value = parseInt(typed);
        if (onChange) onChange();
      },
      true);
  return false;
}

void MobileInput::openKeyboardOnTap(Zorvane3DEngine* engine, const char* label, const std::string& currentValue,
                                    TextChanged onChange, bool numericOnly, bool secret) {
  // The hover test is about the item submitted last, so no other item may be drawn between the
  // field and this call.
  if (!ImGui::IsItemHovered() || !ImGui::GetIO().MouseClicked[0]) return;
  const std::shared_ptr<VirtualKeyboard> keyboard = engine ? engine->getVirtualKeyboard() : nullptr;
  // The tap that closed the keyboard must not open it again.
  if (!keyboard || keyboard->closeGuardFrames >= 1) return;
  keyboard->openGuardFrames = kOpenGuardFrames;
  std::string_view name = label ? label : "";
  // Only a leading "##" goes: "##count" becomes "count", while "Name##2" stays whole.
  if (name.starts_with("##")) name.remove_prefix(2);
  keyboard->setActiveInput(std::string(name), currentValue, std::move(onChange), numericOnly, secret);
  keyboard->setVisible(true);
}

void MobileInput::storeText(char* buffer, std::size_t bufferSize, std::string_view text) {
  // Has to come first: with a size of 0, bufferSize - 1 below would wrap round to a huge length.
  if (!buffer || bufferSize == 0) return;
  // The text must not lie in this same buffer, since it is read only after the zeroing. The zeros
  // also supply the terminator, as at most bufferSize - 1 bytes are copied over them.
  std::memset(buffer, 0, bufferSize);
  const std::string_view kept = utf8Prefix(text, bufferSize - 1);
  std::memcpy(buffer, kept.data(), kept.size());
}

int MobileInput::parseInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  // Takes one sign at most, so "--5" stops at the second one and gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // The magnitude stops at the range's end on the sign's side (one more on
  // the negative side).
  const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Clamping at each digit keeps the product small however long the text is: "99999999999"
    // reaches 2147483647 at its tenth digit and is held there by the eleventh.
    magnitude = std::min(limit, magnitude * 10 + (text[at] - '0'));
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace Zorvane3D
