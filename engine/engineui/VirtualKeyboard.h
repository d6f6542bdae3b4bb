#pragma once

#include "engine/engineui/BaseUI.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
struct xml_node_struct;
}  // namespace pugi

namespace Zorvane3D {

class ClipboardUtils;
class IClip;

// The keyboard's clipboard: one per process, over the desktop clipboard,
// made on first use and never released.
ClipboardUtils& keyboardClipboard();
// Tests put a clipboard of their own behind keyboardClipboard(); null puts
// the desktop one back. The caller keeps `clip` alive while it is in use.
void setKeyboardClipboardBackendForTesting(IClip* clip);

// The on-screen keyboard of mobile mode, drawn at the bottom of the window
// after every other panel. It types into the one input it is bound to (its
// own copy of the text, written to the bound document attribute and handed
// to the opener's callback), or into ImGui's active field when nothing is
// bound. Its height reaches the panels through BaseUI::keyboardOffset. Off
// mobile mode it never shows.
//
// Keys are sent to ImGui by holding them (and their modifier) down through
// one frame and letting go at the next draw: ImGui 1.86 reads key state once
// a frame. Characters are handed to ImGui when the frame ends, as ImGui
// drops characters queued in a frame at its end.
//
// Log lines hold names, key types and lengths, never typed text: the bound
// field may be a password. Main thread only; held by a shared pointer of its
// own type.
class VirtualKeyboard : public BaseUI {
 public:
  enum KeyType : std::int32_t {
    Character = 0,
    Shift = 1,
    CapsLock = 2,
    Backspace = 3,
    Enter = 4,
    Space = 5,
    Tab = 6,
    Hide = 7,
    SwitchLayout = 8,
    CursorLeft = 9,
    CursorRight = 10,
    SelectAll = 13,
    Cut = 14,
    Copy = 15,
    Paste = 16,
    Undo = 17,
    Redo = 18,
    Home = 19,
    End = 20,
    Delete = 21,
  };

  enum Layout : std::int32_t { Letters = 0, Numbers = 1, Symbols = 2, NumericOnly = 3 };

  struct KeyDef {
    // Shown on the key; for a character key also what it types.
    std::string label;
    // Shown and typed while shift or caps lock is on.
    std::string shiftLabel;
    // The key's share of its row.
    float widthFactor = 1.0f;
    KeyType type = Character;
    // The key set a layout-switch key selects: "ABC", "123" or "#+=".
    std::string target;
  };
  using Row = std::vector<KeyDef>;
  using KeySet = std::vector<Row>;
  using ChangeCallback = std::function<void(const std::string&)>;

  // Sizes in pixels before keyboardScaledSize.
  struct BaseSize {
    static constexpr float keyHeight = 67.2f;
    static constexpr float numericKeyHeight = 54.6f;
    // Between keys and between rows.
    static constexpr float spacing = 8.0f;
    // On each side of the window.
    static constexpr float padding = 6.0f;
    static constexpr float toolbarHeight = 36.0f;
    static constexpr float extraHeight = 10.0f;
    static constexpr float keyRounding = 5.0f;
    static constexpr float labelSize = 42.0f;
    static constexpr float numericLabelSize = 40.0f;
    static constexpr float longLabelSize = 32.0f;
    static constexpr float popupSide = 60.0f;
    // Between the pop-up and its key.
    static constexpr float popupGap = 10.0f;
    static constexpr float popupRounding = 10.0f;
    static constexpr float toolbarRounding = 4.0f;
  };

  explicit VirtualKeyboard(std::string name);
  ~VirtualKeyboard() override;
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  void draw(const Ogre::RenderTargetViewportEvent&) override;

  // Key sets, labels and sizes.
  // Rebuilds every key set.
  void initLayouts();
  const KeySet& getCurrentLayout() const;
  Layout getLayoutKind() const { return currentLayout; }
  const Row& getToolbarKeys() const { return toolbarKeys; }
  std::string getKeyLabel(const KeyDef& key) const;
  // The character keys' colours, whatever the key's type.
  static ImVec4 getKeyColor(const KeyDef& key, bool hovered, bool pressed);
  // base x 0.7, times the overlay's pixel ratio when that is above 1.
  static float keyboardScaledSize(float base);
  // 0 while hidden.
  float getKeyboardHeight() const;
  // The keyboard spans [x, x + width) at the bottom of the window.
  void setKeyboardBounds(float x, float width);
  void clearKeyboardBounds();
  void handleKeyPress(const KeyDef& key);
  bool isShiftActive() const { return shiftActive; }

  // Binding. Nothing is written to the element until the text changes. A
  // secret binding (a password field) is never copied to the clipboard.
  void setActiveInput(pugi::xml_node node, const std::string& attr, const std::string& value, ChangeCallback onChange,
                      bool numericOnly, bool secret = false);
  void setActiveInput(const std::string& attr, const std::string& value, ChangeCallback onChange, bool numericOnly,
                      bool secret = false);
  // Unbinds; the text of a secret binding is zeroed first.
  void clearActiveInput();
  // When bound to the field named `attr` (its label without "##"), zeroes
  // the text typed into it, unbinds and hides, without the close guard:
  // what an owner calls as it wipes that field.
  void forgetInput(std::string_view attr);
  // Writes the text into the bound attribute (added when missing), then
  // tells the callback.
  void commitActiveValue();
  bool isBound() const { return !activeAttr.empty(); }
  const std::string& getActiveAttr() const { return activeAttr; }
  const std::string& getActiveValue() const { return activeValue; }

  // Showing sets BaseUI::keyboardOffset to the height; hiding unbinds,
  // zeroes the offset and keeps openers away for 15 drawn frames.
  void setVisible(bool show);
  // Hides and unbinds without starting the close guard.
  void injectEnter();
  // Closes the keyboard on a left click above or beside it, unless a key or
  // an opener asked for a few frames' grace.
  void checkFocusState();

  // Typing: into the bound text, else into ImGui's active field.
  void injectCharacter(char c);
  void injectCharacterUTF8(const std::string& text);
  // Removes the last whole UTF-8 character of the bound text; with nothing
  // bound, or nothing left, sends ImGui a Backspace.
  void injectBackspace();
  void injectDelete();
  void injectTab();

  // ImGui's active field only, bound or not.
  void moveCursorLeft(bool extendSelection);
  void moveCursorRight(bool extendSelection);
  void moveCursorHome(bool extendSelection);
  void moveCursorEnd(bool extendSelection);
  void selectAll();
  void cutToClipboard();
  void undo();
  void redo();

  // The bound text only; nothing without a binding.
  void copyToClipboard();
  void pasteFromClipboard();

  // Remembers ImGui's active (else navigation) item, given back before
  // each key acts.
  void saveCurrentFocus();
  void restoreFocus();

  // The character pop-up over the last pressed key.
  void showCharacterPopup(const std::string& text, ImVec2 keyPos, float keyWidth, float keyHeight);
  void updatePopupTimer(float seconds);
  bool isPopupActive() const { return popupActive; }
  const std::string& getPopupText() const { return popupText; }
  ImVec2 getPopupPosition() const { return popupPos; }

  bool visible = false;
  // Openers do not reopen the keyboard while this is 1 or more.
  int closeGuardFrames = 0;
  // A click outside does not close the keyboard while this is 1 or more.
  int openGuardFrames = 0;

 private:
  void initToolbarLayout();
  void initLettersLayout();
  void initNumbersLayout();
  void initSymbolsLayout();
  void initNumericOnlyLayout();

  void bind(pugi::xml_node_struct* node, const std::string& attr, const std::string& value, ChangeCallback onChange,
            bool numericOnly, bool secret);
  // The ways of closing that start the close guard (Hide, a click outside,
  // setVisible(false)).
  void close();
  void onDocumentReplaced();

  // ImGui keys: held down now, let go at the first draw of a later frame.
  void pressImGuiKey(ImGuiKey key, bool ctrl, bool shift);
  void releaseHeldKeys();
  // Characters for ImGui's active field, handed over when the frame ends.
  void queueImGuiText(const std::string& text);
  void forgetFrameEndHooks();

  // The fill of a drawn key by its kind and state.
  ImVec4 keyFill(const KeyDef& key, bool hovered, bool pressed) const;
  void drawKeyboard();
  void drawToolbar();
  void drawToolbarButton(const KeyDef& key, float width, float height);
  void drawKeyRows();
  void drawKey(const KeyDef& key, float width, float height);
  void drawKeyPopup();
  // The left edge and width the keyboard takes in the main viewport.
  float keyboardLeft() const;
  float keyboardWidth() const;

  pugi::xml_node_struct* activeNode = nullptr;
  std::string activeAttr;
  std::string activeValue;
  ChangeCallback onChange;
  bool activeSecret = false;

  bool hasBounds = false;
  float boundsX = 0.0f;
  float boundsWidth = 0.0f;

  bool shiftActive = false;
  bool capsLock = false;
  Layout currentLayout = Letters;
  int keyPressGuardFrames = 0;
  ImGuiID savedFocusId = 0;

  bool popupActive = false;
  std::string popupText;
  ImVec2 popupPos{0.0f, 0.0f};
  float popupTimer = 0.0f;

  KeySet lettersLayout;
  KeySet numbersLayout;
  KeySet symbolsLayout;
  KeySet numericLayout;
  Row toolbarKeys;

  // ImGui keys (KeysDown indices) and modifiers held since the last draw.
  std::vector<int> heldKeys;
  bool heldCtrl = false;
  bool heldShift = false;
  // ImGui's frame count at the last press.
  int heldFrame = 0;
  // Text waiting for the frame's end, and the hooks that deliver it on the
  // context they were added to (forgotten when that context shuts down).
  std::string pendingImGuiText;
  ImGuiContext* hookContext = nullptr;
  ImGuiID frameEndHookId = 0;
  ImGuiID shutdownHookId = 0;

  // The event-28 listener on the process's bus.
  int documentListenerId = -1;
};

}  // namespace Zorvane3D
