// The keyboard's binding to one input and the two roads typed text takes:
// into the bound text, or into ImGui's active field.
#include "engine/engineui/VirtualKeyboard.h"

#include "utils/core/ZrvLog.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"

#include <imgui_internal.h>
#include <pugixml.hpp>

#include <string.h>

#include <string>
#include <utility>

namespace Zorvane3D {

namespace {

// The desktop clipboard, or the one a test puts in its place.
class SwitchableClip : public IClip {
 public:
  void getText(std::string& text) const override {
    if (replacement) {
      replacement->getText(text);
    } else {
      desktop.getText(text);
    }
  }
  void setText(const std::string& text) override {
    if (replacement) {
      replacement->setText(text);
    } else {
      desktop.setText(text);
    }
  }
  // Not owned; null selects the desktop. Whoever sets it must set it back to null before the
  // replacement is destroyed, since this object outlives it.
  IClip* replacement = nullptr;

 private:
  DefaultClip desktop;
};

SwitchableClip& keyboardClip() {
  // Never released: the keyboard may type until the process ends.
  static auto* clip = new SwitchableClip();
  return *clip;
}

// Where the last whole UTF-8 character of a non-empty text starts; a byte
// that is no whole character goes alone.
std::size_t lastCharacterStart(const std::string& text) {
  // The text must not be empty: with size 0, end - 1 would wrap round to a huge index.
  const std::size_t end = text.size();
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const auto lead = static_cast<unsigned char>(text[start]);
  // The length the lead byte announces must match the bytes stepped over. For C3 A9 the search
  // goes back to C3, which announces 2, and both go. For "a" followed by a lone A9 it stops at
  // "a", which announces 1 and not 2, so A9 alone is removed.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length == end - start ? start : end - 1;
}

// Logs give a text's size in place of its content, because the bound value may be a secret.
std::string byteCount(const std::string& text) { return std::to_string(text.size()) + " bytes"; }

void logKeyboard(const std::string& line) { ZrvLog::message("[VirtualKeyboard] " + line); }

}  // namespace

// Holds the switchable clip and not the backend behind it, so a replacement set later takes effect
// without building this object again.
ClipboardUtils& keyboardClipboard() {
  static auto* clipboard = new ClipboardUtils(&keyboardClip());
  return *clipboard;
}

void setKeyboardClipboardBackendForTesting(IClip* clip) { keyboardClip().replacement = clip; }

// Keeps the bare node pointer; the document still owns the element. The binding therefore has to
// be dropped once that document is replaced, which onDocumentReplaced does.
void VirtualKeyboard::setActiveInput(pugi::xml_node node, const std::string& attr, const std::string& value,
                                     ChangeCallback callback, bool numericOnly, bool secret) {
  bind(node.internal_object(), attr, value, std::move(callback), numericOnly, secret);
}

void VirtualKeyboard::setActiveInput(const std::string& attr, const std::string& value, ChangeCallback callback,
                                     bool numericOnly, bool secret) {
  bind(nullptr, attr, value, std::move(callback), numericOnly, secret);
}

void VirtualKeyboard::bind(pugi::xml_node_struct* node, const std::string& attr, const std::string& value,
                           ChangeCallback callback, bool numericOnly, bool secret) {
  // A secret's bytes are not left behind in the buffer the next text reuses.
  if (activeSecret) ::explicit_bzero(activeValue.data(), activeValue.size());
  activeNode = node;
  activeAttr = attr;
  activeValue = value;
  // Assigning here destroys the previous callback, even when that callback is the one calling;
  // this is why the places that run it work on a copy.
  onChange = std::move(callback);
  activeSecret = secret;
  // Each binding starts on the letters or the number pad, whatever layout the user had switched to
  // for the previous input. The shift state is left alone.
  currentLayout = numericOnly ? NumericOnly : Letters;
  logKeyboard("setActiveInput: attr=" + ZrvLog::printable(attr) + ", value " + byteCount(value) +
      ", numericOnly=" + (numericOnly ? "1" : "0"));
}

void VirtualKeyboard::clearActiveInput() {
  // Wiped before clear() below, which sets the length to zero but leaves the bytes in the buffer.
  if (activeSecret) ::explicit_bzero(activeValue.data(), activeValue.size());
  activeNode = nullptr;
  activeAttr.clear();
  activeValue.clear();
  onChange = nullptr;
  activeSecret = false;
}

// Acts on a match with the bound attribute and otherwise leaves the keyboard as it is. Unlike
// clearActiveInput it wipes the text whether or not it was marked secret.
void VirtualKeyboard::forgetInput(std::string_view attr) {
  if (!isBound() || activeAttr != attr) return;
  ::explicit_bzero(activeValue.data(), activeValue.size());
  // Logged before close(), which empties activeAttr.
  logKeyboard("Forgetting the text of " + ZrvLog::printable(activeAttr));
  // Not a close the user made: the close guard stays as it was.
  const int guard = closeGuardFrames;
  close();
  closeGuardFrames = guard;
}

// Writes the whole text on each call. The node comes before the callback, so the callback finds
// the document already up to date. Without a node the callback alone carries the change.
void VirtualKeyboard::commitActiveValue() {
  if (activeNode) {
    pugi::xml_node node(activeNode);
    pugi::xml_attribute attribute = node.attribute(activeAttr.c_str());
    // A missing attribute comes back as an empty handle, and setting a value on that would do
    // nothing, so it is created first.
    if (!attribute) attribute = node.append_attribute(activeAttr.c_str());
    attribute.set_value(activeValue.c_str());
  }
  if (onChange) {
    // The callback may bind another input, which releases this callback.
    const ChangeCallback callback = onChange;
    // Copied as well because the callback takes a reference: binding another input inside it would
    // change activeValue under its hands.
    const std::string text = activeValue;
    callback(text);
  }
}

// A binding made of a callback alone does not point into the document, so it survives. The
// keyboard stays visible.
void VirtualKeyboard::onDocumentReplaced() {
  if (!activeNode) return;
  logKeyboard("Game document replaced, unbinding " + ZrvLog::printable(activeAttr));
  clearActiveInput();
}

void VirtualKeyboard::setVisible(bool show) {
  if (show) {
    // Must come first: getKeyboardHeight returns 0 for a hidden keyboard, and the offset would
    // stay 0.
    visible = true;
    keyboardOffset = getKeyboardHeight();
  } else {
    close();
  }
}

// Drops the focus, the pop-up and the binding together, so the next opening needs a new
// setActiveInput. It commits nothing, as each key has already delivered the text.
void VirtualKeyboard::close() {
  visible = false;
  savedFocusId = 0;
  popupActive = false;
  clearActiveInput();
  closeGuardFrames = 15;
  keyboardOffset = 0.0f;
}

// Hides and unbinds like close(), but leaves the saved focus, the pop-up and the close guard as
// they are.
void VirtualKeyboard::injectEnter() {
  visible = false;
  clearActiveInput();
  keyboardOffset = 0.0f;
}

float VirtualKeyboard::keyboardLeft() const { return hasBounds ? boundsX : 0.0f; }

float VirtualKeyboard::keyboardWidth() const {
  return hasBounds ? boundsWidth : ImGui::GetMainViewport()->Size.x;
}

// Closes on a left press outside the keyboard. The guards let a press pass shortly after a key or
// an opener was used, since the click that opens the keyboard lies outside it. The context is
// tested before IsMouseClicked, which needs one.
void VirtualKeyboard::checkFocusState() {
  if (!visible || keyPressGuardFrames >= 1 || openGuardFrames >= 1 || !ImGui::GetCurrentContext() ||
      !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    return;
  }
  const float top = ImGui::GetMainViewport()->Size.y - getKeyboardHeight();
  const float left = keyboardLeft();
  const float right = left + keyboardWidth();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // The edges count as inside. With a height of 242.76 in a 1080 window the top is 837.24, so y =
  // 837 closes and y = 838 does not.
  if (mouse.y < top || mouse.x < left || mouse.x > right) {
    logKeyboard("Click outside keyboard detected, closing keyboard");
    close();
  }
}

// Takes a single byte; longer UTF-8 sequences go through injectCharacterUTF8. Bound text grows at
// its end, as the binding keeps no caret.
void VirtualKeyboard::injectCharacter(char c) {
  if (!isBound()) {
    logKeyboard("injectCharacter into ImGui");
    queueImGuiText(std::string(1, c));
    return;
  }
  logKeyboard("injectCharacter into " + ZrvLog::printable(activeAttr));
  activeValue += c;
  commitActiveValue();
  logKeyboard("Updated: " + ZrvLog::printable(activeAttr) + ", " + byteCount(activeValue));
}

void VirtualKeyboard::injectCharacterUTF8(const std::string& text) {
  if (!isBound()) {
    queueImGuiText(text);
    return;
  }
  activeValue += text;
  commitActiveValue();
}

void VirtualKeyboard::injectBackspace() {
  // With nothing left to erase, the key goes to ImGui's active field, as it does without a
  // binding.
  if (!isBound() || activeValue.empty()) {
    pressImGuiKey(ImGuiKey_Backspace, false, false);
    return;
  }
  activeValue.erase(lastCharacterStart(activeValue));
  if (activeNode) {
    pugi::xml_node node(activeNode);
    if (pugi::xml_attribute attribute = node.attribute(activeAttr.c_str())) {
      if (activeValue.empty()) {
        // An emptied text removes the attribute, which is why this does not go through
        // commitActiveValue: that would leave an empty attribute behind.
        node.remove_attribute(attribute);
      } else {
        attribute.set_value(activeValue.c_str());
      }
    }
  }
  if (onChange) {
    const ChangeCallback callback = onChange;
    const std::string text = activeValue;
    callback(text);
  }
  logKeyboard("Backspace, new value " + byteCount(activeValue));
}

void VirtualKeyboard::injectDelete() { injectBackspace(); }

void VirtualKeyboard::injectTab() { pressImGuiKey(ImGuiKey_Tab, false, false); }

// The caret, selection, cut and undo keys go to ImGui even while an input is bound. Copy and Paste
// do the reverse and act on the bound text alone.
void VirtualKeyboard::moveCursorLeft(bool extendSelection) { pressImGuiKey(ImGuiKey_LeftArrow, false, extendSelection); }

void VirtualKeyboard::moveCursorRight(bool extendSelection) {
  pressImGuiKey(ImGuiKey_RightArrow, false, extendSelection);
}

void VirtualKeyboard::moveCursorHome(bool extendSelection) { pressImGuiKey(ImGuiKey_Home, false, extendSelection); }

void VirtualKeyboard::moveCursorEnd(bool extendSelection) { pressImGuiKey(ImGuiKey_End, false, extendSelection); }

void VirtualKeyboard::selectAll() { pressImGuiKey(ImGuiKey_A, true, false); }

void VirtualKeyboard::cutToClipboard() { pressImGuiKey(ImGuiKey_X, true, false); }

void VirtualKeyboard::undo() { pressImGuiKey(ImGuiKey_Z, true, false); }

void VirtualKeyboard::redo() { pressImGuiKey(ImGuiKey_Y, true, false); }

void VirtualKeyboard::copyToClipboard() {
  if (!isBound()) return;
  if (activeSecret) {
    // As ImGui's own password fields: their text never leaves them.
    logKeyboard("Copy ignored: " + ZrvLog::printable(activeAttr) + " is secret");
    return;
  }
  keyboardClipboard().setClipboard(activeValue);
}

void VirtualKeyboard::pasteFromClipboard() {
  if (!isBound()) return;
  // A copy, because the read may finish after activeAttr has changed; the callback compares the
  // two to tell whether its input is still bound.
  const std::string attr = activeAttr;
  keyboardClipboard().readClipboardAsync([this, attr](const std::string& text) {
    // A binding changed meanwhile must not receive the text.
    if (text.empty() || activeAttr != attr) return;
    activeValue += text;
    commitActiveValue();
  });
}

// The active field takes precedence over the item keyboard navigation is on. With neither, an
// earlier saved ID stays.
void VirtualKeyboard::saveCurrentFocus() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  const ImGuiID activeId = context ? context->ActiveId : 0;
  const ImGuiID navId = context ? context->NavId : 0;
  logKeyboard("saveCurrentFocus: ActiveId=" + std::to_string(activeId) + ", NavId=" + std::to_string(navId));
  if (activeId != 0) {
    savedFocusId = activeId;
    logKeyboard("Saved focus ID: " + std::to_string(activeId));
  } else if (navId != 0) {
    savedFocusId = navId;
    logKeyboard("Saved NavId as focus ID: " + std::to_string(navId));
  }
}

void VirtualKeyboard::restoreFocus() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (savedFocusId == 0 || !context) return;
  ImGuiWindow* navWindow = context->NavWindow;
  ImGui::SetActiveID(savedFocusId, navWindow);
  // ImGui reads the window's navigation layer: no window, no focus to set.
  if (navWindow) ImGui::SetFocusID(savedFocusId, navWindow);
  // Set by hand for the case without a window, where SetFocusID is skipped. savedFocusId is kept,
  // so the next key restores the focus again.
  context->NavId = savedFocusId;
  logKeyboard("Restored ActiveId and NavId to: " + std::to_string(savedFocusId));
}

void VirtualKeyboard::pressImGuiKey(ImGuiKey key, bool ctrl, bool shift) {
  if (!ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  // An unmapped key has index -1, and writing with it would land outside KeysDown, so such a key
  // is dropped.
  const int index = io.KeyMap[key];
  if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return;
  if (ctrl) {
    io.KeyCtrl = true;
    // Remembers that the keyboard set the modifier, so that releaseHeldKeys does not clear a Ctrl
    // it did not press.
    heldCtrl = true;
  }
  if (shift) {
    io.KeyShift = true;
    heldShift = true;
  }
  // Changed inside a frame: ImGui checks at the frame's end that its merged
  // flags still match.
  io.KeyMods = ImGui::GetMergedKeyModFlags();
  io.KeysDown[index] = true;
  heldKeys.push_back(index);
  // The frame of the latest press. ImGui reads KeysDown when the next frame starts, so the key
  // must stay down beyond this one.
  heldFrame = ImGui::GetFrameCount();
}

void VirtualKeyboard::releaseHeldKeys() {
  if (ImGui::GetCurrentContext()) {
    // A key pressed earlier in this frame has not been seen yet.
    if (ImGui::GetFrameCount() <= heldFrame) return;
    ImGuiIO& io = ImGui::GetIO();
    for (const int index : heldKeys) io.KeysDown[index] = false;
    if (heldCtrl) io.KeyCtrl = false;
    if (heldShift) io.KeyShift = false;
    io.KeyMods = ImGui::GetMergedKeyModFlags();
  }
  // Reached without a context too: there is no state to write back then, but the record of held
  // keys must not carry over to another context.
  heldKeys.clear();
  heldCtrl = false;
  heldShift = false;
}

void VirtualKeyboard::queueImGuiText(const std::string& text) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context || text.empty()) return;
  // Must precede the append: forgetting the hooks also clears pendingImGuiText, so text meant for
  // another context goes and the new text stays.
  if (hookContext != context) forgetFrameEndHooks();
  pendingImGuiText += text;
  // Hooks already registered pick up the longer text: "a" and "b" queued in one frame are handed
  // over as "ab".
  if (hookContext) return;
  ImGuiContextHook frameEnd;
  frameEnd.Type = ImGuiContextHookType_EndFramePost;
  // A bare pointer back to the keyboard, which is why the destructor has to remove the hooks.
  frameEnd.UserData = this;
  frameEnd.Callback = [](ImGuiContext* ended, ImGuiContextHook* hook) {
    auto* keyboard = static_cast<VirtualKeyboard*>(hook->UserData);
    // After the frame dropped what was queued in it, for the next frame's
    // active field.
    ended->IO.AddInputCharactersUTF8(keyboard->pendingImGuiText.c_str());
    keyboard->forgetFrameEndHooks();
  };
  ImGuiContextHook shutdown;
  shutdown.Type = ImGuiContextHookType_Shutdown;
  shutdown.UserData = this;
  shutdown.Callback = [](ImGuiContext*, ImGuiContextHook* hook) {
    auto* keyboard = static_cast<VirtualKeyboard*>(hook->UserData);
    // The hooks go with the context.
    keyboard->hookContext = nullptr;
    keyboard->forgetFrameEndHooks();
  };
  hookContext = context;
  // ImGui stores its own copy of the hook, so the local may go out of scope; the returned ID is
  // what removal needs.
  frameEndHookId = ImGui::AddContextHook(context, &frameEnd);
  shutdownHookId = ImGui::AddContextHook(context, &shutdown);
}

void VirtualKeyboard::forgetFrameEndHooks() {
  // Removal only marks a hook; ImGui drops it before its next frame.
  if (hookContext) {
    ImGui::RemoveContextHook(hookContext, frameEndHookId);
    ImGui::RemoveContextHook(hookContext, shutdownHookId);
  }
  hookContext = nullptr;
  frameEndHookId = 0;
  shutdownHookId = 0;
  pendingImGuiText.clear();
}

}  // namespace Zorvane3D
