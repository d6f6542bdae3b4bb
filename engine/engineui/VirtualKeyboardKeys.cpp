// The keyboard's key sets, labels, colours and sizes, and the dispatcher
// that carries out a pressed key.
#include "engine/engineui/VirtualKeyboard.h"

#include "engine/app/ZrvEventManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreOverlayManager.h>
#include <imgui_internal.h>

#include <memory>
#include <string_view>
#include <utility>

namespace Zorvane3D {

namespace {

using KeyDef = VirtualKeyboard::KeyDef;
using Row = VirtualKeyboard::Row;

using Size = VirtualKeyboard::BaseSize;

// One character key per byte of `text` (ASCII), typing `upper` under shift.
Row characters(std::string_view text, std::string_view upper = {}) {
  // A given upper must be at least as long as text, since both are read at the same index. "qw"
  // with "QW" gives the keys q/Q and w/W; without upper, shift changes nothing.
  Row row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string label(1, text[i]);
    row.push_back({label, upper.empty() ? label : std::string(1, upper[i]), 1.0f, VirtualKeyboard::Character, ""});
  }
  return row;
}

// A key that is not a character: its text in both labels.
KeyDef special(const std::string& label, VirtualKeyboard::KeyType type, float width, std::string target = {}) {
  return {label, label, width, type, std::move(target)};
}

// The target doubles as the label, and handleKeyPress compares it literally, so a new name here
// needs a branch there as well.
KeyDef switchTo(const std::string& target, float width) {
  return special(target, VirtualKeyboard::SwitchLayout, width, target);
}

KeyDef backspace() { return special("<x", VirtualKeyboard::Backspace, 1.5f); }

// Takes the row by value and returns it. The end keys of 1.5 around seven characters give a total
// width of 10, equal to the ten plain keys of the top row.
Row withEnds(KeyDef first, Row middle, KeyDef last) {
  middle.insert(middle.begin(), std::move(first));
  middle.push_back(std::move(last));
  return middle;
}

// The bottom row of the letters, numbers and symbols.
Row bottomRow(const std::string& switchTarget) {
  // The widths add up to 9.5: 1.2 + 1 + 5 + 1 + 1.3.
  return {switchTo(switchTarget, 1.2f), characters(",").front(), special("", VirtualKeyboard::Space, 5.0f),
          characters(".").front(), special("v", VirtualKeyboard::Hide, 1.3f)};
}

// Normal, hovered and pressed fill of each kind of key.
struct Palette {
  ImVec4 normal;
  ImVec4 hovered;
  ImVec4 pressed;
};

// Each state is 0.10 brighter than the one before it; the palette for an active shift moves in
// steps of 0.05.
const Palette kCharacterPalette{{0.28f, 0.28f, 0.33f, 1.0f}, {0.38f, 0.38f, 0.43f, 1.0f}, {0.48f, 0.48f, 0.53f, 1.0f}};
const Palette kSpacePalette{{0.30f, 0.30f, 0.35f, 1.0f}, {0.40f, 0.40f, 0.45f, 1.0f}, {0.50f, 0.50f, 0.55f, 1.0f}};
const Palette kShiftOnPalette{{0.35f, 0.55f, 0.75f, 1.0f}, {0.40f, 0.60f, 0.80f, 1.0f}, {0.45f, 0.65f, 0.85f, 1.0f}};
const Palette kOtherPalette{{0.25f, 0.25f, 0.30f, 1.0f}, {0.35f, 0.35f, 0.40f, 1.0f}, {0.45f, 0.45f, 0.50f, 1.0f}};

ImVec4 pick(const Palette& palette, bool hovered, bool pressed) {
  // Pressed is tested first because a pressed key usually has the pointer over it too and would
  // otherwise show as hovered.
  if (pressed) return palette.pressed;
  return hovered ? palette.hovered : palette.normal;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(std::string name) : BaseUI(std::move(name)) {
  // Builds the layouts once; later switches just change which one getCurrentLayout returns. The
  // listener below captures this, so its ID is kept for the destructor.
  initLayouts();
  // The bound element belongs to the document an agent is about to replace.
  documentListenerId = ZrvEventManager::getInstance()->addEventListener(
      ZrvEventEnum::GameXmlApplied, [this](std::shared_ptr<ZrvEvent>) { onDocumentReplaced(); },
      ZrvListenerMode::Always);
}

// Both the event listener and the ImGui hooks hold a bare pointer to this object, and either would
// call into freed memory if it stayed registered.
VirtualKeyboard::~VirtualKeyboard() {
  ZrvEventManager::getInstance()->unregisterCallback(ZrvEventEnum::GameXmlApplied, documentListenerId);
  forgetFrameEndHooks();
}

void VirtualKeyboard::initLayouts() {
  initToolbarLayout();
  initLettersLayout();
  initNumbersLayout();
  initSymbolsLayout();
  initNumericOnlyLayout();
}

void VirtualKeyboard::initToolbarLayout() {
  toolbarKeys = {special("Copy", Copy, 1.0f), special("Paste", Paste, 1.0f)};
}

void VirtualKeyboard::initLettersLayout() {
  lettersLayout = {
      characters("qwertyuiop", "QWERTYUIOP"),
      characters("asdfghjkl", "ASDFGHJKL"),
      withEnds(special("Shift", Shift, 1.5f), characters("zxcvbnm", "ZXCVBNM"), backspace()),
      bottomRow("123"),
  };
}

void VirtualKeyboard::initNumbersLayout() {
  numbersLayout = {
      characters("1234567890"),
      characters("@#$_&-+()"),
      withEnds(switchTo("#+=", 1.5f), characters("*\"':;!?"), backspace()),
      bottomRow("ABC"),
  };
}

void VirtualKeyboard::initSymbolsLayout() {
  Row second = characters("^%=/");
  // Blank keys bring the four characters up to nine entries, the count of the second row in the
  // letters and the numbers.
  second.insert(second.end(), 5, KeyDef{});
  symbolsLayout = {
      characters("~`|\\<>{}[]"),
      std::move(second),
      withEnds(switchTo("123", 1.5f), characters("*\"':;!?"), backspace()),
      bottomRow("ABC"),
  };
}

// Five rows, which getKeyboardHeight counts on. There is no switch key, so this layout stays until
// another input is bound.
void VirtualKeyboard::initNumericOnlyLayout() {
  numericLayout = {
      characters("123"),
      characters("456"),
      characters("789"),
      characters("-0."),
      {special("<x", Backspace, 1.5f), special("v", Hide, 1.5f)},
  };
}

const VirtualKeyboard::KeySet& VirtualKeyboard::getCurrentLayout() const {
  switch (currentLayout) {
    case Numbers:
      return numbersLayout;
    case Symbols:
      return symbolsLayout;
    case NumericOnly:
      return numericLayout;
    default:
      return lettersLayout;
  }
}

// Serves as the typed text too: handleKeyPress injects what this returns for a character key, so
// label and input cannot differ. Shift and caps lock together still give the upper label; they do
// not cancel out.
std::string VirtualKeyboard::getKeyLabel(const KeyDef& key) const {
  switch (key.type) {
    case Character:
      return shiftActive || capsLock ? key.shiftLabel : key.label;
    case Shift:
      if (capsLock) return "CAPS";
      return shiftActive ? "SHIFT" : "Shift";
    case Backspace:
      return "<x";
    case Enter:
      return "Go";
    case Space:
      return "";
    case Hide:
      return "v";
    case SwitchLayout:
      return key.target;
    default:
      return key.label;
  }
}

// Ignores the key and gives the character colours; keyFill is the one that tells the kinds apart.
ImVec4 VirtualKeyboard::getKeyColor(const KeyDef&, bool hovered, bool pressed) {
  return pick(kCharacterPalette, hovered, pressed);
}

ImVec4 VirtualKeyboard::keyFill(const KeyDef& key, bool hovered, bool pressed) const {
  const Palette* palette = &kOtherPalette;
  if (key.type == Character) {
    palette = &kCharacterPalette;
  } else if (key.type == Space) {
    palette = &kSpacePalette;
  } else if (key.type == Shift && (shiftActive || capsLock)) {
    // Lit for caps lock as well as for a single shift; a Shift key that is off falls back to the
    // common palette.
    palette = &kShiftOnPalette;
  }
  return pick(*palette, hovered, pressed);
}

float VirtualKeyboard::keyboardScaledSize(float base) {
  const auto* overlays = Ogre::OverlayManager::getSingletonPtr();
  const float ratio = overlays ? overlays->getPixelRatio() : 1.0f;
  const float size = base * 0.7f;
  // The pixel ratio enlarges but does not shrink: a base of 10 gives 14 at a ratio of 2, and 7 at
  // 1 or at 0.5. Without an overlay manager the ratio counts as 1.
  return ratio > 1.0f ? size * ratio : size;
}

// Must agree with the number of rows in the layouts. Four rows have three gaps between them, and
// one more spacing is added along with the toolbar. Zero while hidden.
float VirtualKeyboard::getKeyboardHeight() const {
  if (!visible) return 0.0f;
  const int rows = currentLayout == NumericOnly ? 5 : 4;
  const float keyHeight = keyboardScaledSize(currentLayout == NumericOnly ? Size::numericKeyHeight : Size::keyHeight);
  const float spacing = keyboardScaledSize(Size::spacing);
  return static_cast<float>(rows) * keyHeight + static_cast<float>(rows - 1) * spacing +
         keyboardScaledSize(Size::extraHeight) + spacing + keyboardScaledSize(Size::toolbarHeight);
}

void VirtualKeyboard::setKeyboardBounds(float x, float width) {
  hasBounds = true;
  boundsX = x;
  boundsWidth = width;
}

void VirtualKeyboard::clearKeyboardBounds() {
  hasBounds = false;
  boundsX = 0.0f;
  boundsWidth = 0.0f;
}

void VirtualKeyboard::handleKeyPress(const KeyDef& key) {
  // Clicking a key can take the focus from the ImGui field being edited, so it is restored before
  // the key acts; otherwise unbound text would find no active field.
  if (savedFocusId != 0) {
    restoreFocus();
    const bool wantsText = ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
    ZrvLog::message("[VirtualKeyboard] handleKeyPress - Restored focus to: " + std::to_string(savedFocusId) +
                    ", WantTextInput=" + (wantsText ? "1" : "0"));
  }
  switch (key.type) {
    case Character: {
      const std::string text = getKeyLabel(key);
      // The length is in bytes, so a label such as "é", with two, takes the UTF-8 path. An empty
      // label types nothing.
      if (text.size() == 1) {
        injectCharacter(text.front());
      } else if (!text.empty()) {
        injectCharacterUTF8(text);
      }
      // A single shift covers one character. Under caps lock the flag is kept, because the next
      // press of Shift needs it to switch caps lock off.
      if (shiftActive && !capsLock) shiftActive = false;
      break;
    }
    case Shift:
      // Without typing in between, the presses run: shift on; caps lock on and shift off; shift on
      // with caps lock still on; both off.
      if (shiftActive) {
        capsLock = !capsLock;
        shiftActive = false;
      } else {
        shiftActive = true;
      }
      // Returning here, as caps lock and the layout switches do, skips the guard at the end.
      return;
    case CapsLock:
      capsLock = !capsLock;
      return;
    case Backspace:
    case Delete:
      injectBackspace();
      break;
    case Enter:
      injectEnter();
      break;
    case Space:
      injectCharacter(' ');
      break;
    case Tab:
      injectTab();
      break;
    case Hide:
      close();
      // restoreFocus above may just have made the field active again, so it is released here.
      // close() has already cleared savedFocusId, so a later key does not bring it back.
      if (ImGui::GetCurrentContext()) ImGui::ClearActiveID();
      return;
    case SwitchLayout:
      // A target that matches no branch leaves the layout as it is.
      if (key.target == "ABC") {
        currentLayout = Letters;
      } else if (key.target == "123") {
        currentLayout = Numbers;
      } else if (key.target == "#+=") {
        currentLayout = Symbols;
      }
      return;
    case CursorLeft:
      moveCursorLeft(false);
      break;
    case CursorRight:
      moveCursorRight(false);
      break;
    case SelectAll:
      selectAll();
      break;
    case Cut:
      cutToClipboard();
      break;
    case Copy:
      copyToClipboard();
      break;
    case Paste:
      pasteFromClipboard();
      break;
    case Undo:
      undo();
      break;
    case Redo:
      redo();
      break;
    case Home:
      moveCursorHome(false);
      break;
    case End:
      moveCursorEnd(false);
      break;
    default:
      break;
  }
  // Read by checkFocusState, which ignores presses outside the keyboard while this is at least 1.
  // Keys that end in a break reach it, including Enter, which has hidden the keyboard by then.
  keyPressGuardFrames = 5;
}

}  // namespace Zorvane3D
