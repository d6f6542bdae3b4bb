// The on-screen keyboard without a window: its keys, its binding to one
// input, the keys and text it hands ImGui, and its frame rules, on an ImGui
// context of the test's own and a headless engine that plays a touch
// platform.
#include "engine/engineui/VirtualKeyboard.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/MobileKeyboardTestFixture.h"
#include "engine/engineui/VirtualKeyboardTestGeometry.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Key = VirtualKeyboard::KeyDef;

// Whether `text` is well-formed UTF-8 (no overlong or surrogate checks
// needed here: only cut sequences are at stake).
bool isWholeUtf8(const std::string& text) {
  // Walks from lead byte to lead byte. The lead gives the length: "é" is C3 A9, so C3 means two
  // bytes and A9 must be a continuation. A continuation byte where a lead belongs (80 to BF) gives
  // length 0 and fails, which also keeps the loop from standing still. E2 82 fails because E2 asks
  // for three bytes and only two are left. Empty text passes.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t j = 1; j < length; ++j) {
      if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Only announces a replaced document: it neither frees nor loads one. A test that wants the old
// elements gone has to destroy its own document after this call.
void fireGameDocumentReplaced() {
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied,
                                             std::make_shared<ZrvEvent>(ZrvEventEnum::GameXmlApplied), false);
}

// Both the ImGui context and the key geometry use this size. They have to agree, because clickKey
// works out screen positions for a keyboard that spans the full width from x = 0.
const ImVec2 kKeyboardDisplay(1280, 720);

// Tests drive the keyboard in two ways. tap() and handleKeyPress() act on a key directly, whether
// the keyboard is shown or not. clickAt() and clickKey() go through ImGui's mouse and need it
// shown and drawn. Every call to frame() also advances the keyboard's guard and pop-up counters,
// so the number of frames a test draws is part of what it checks.
class VirtualKeyboardTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    // A frame drawn with this off hides the keyboard, so every test that draws a shown keyboard
    // depends on it.
    engine->mobile = true;
    // Brings up OGRE's OverlayManager singleton, whose pixel ratio the size test sets.
    overlays = std::make_unique<Ogre::OverlaySystem>();
    imgui = std::make_unique<ImGuiContextScope>(kKeyboardDisplay);
    // As OGRE's input listener maps them; a bare context maps no key.
    ImGuiIO& io = ImGui::GetIO();
    for (const ImGuiKey key : {ImGuiKey_Tab, ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_Home, ImGuiKey_End,
                               ImGuiKey_Backspace, ImGuiKey_A, ImGuiKey_X, ImGuiKey_Y, ImGuiKey_Z}) {
      // Gives each key a slot of its own in KeysDown. This ImGui's key queries take that slot and
      // not the ImGuiKey value, hence keyIndex() in the checks.
      io.KeyMap[key] = 256 + key;
    }
    setKeyboardClipboardBackendForTesting(&clip);
    keyboard = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
  }
  void TearDown() override {
    // The keyboard goes first, while the clipboard, the ImGui context and the overlays it was made
    // with still exist. This also drops its callback, which captures the fixture, before `told` is
    // destroyed.
    keyboard.reset();
    setKeyboardClipboardBackendForTesting(nullptr);
    imgui.reset();
    overlays.reset();
    // The offset is static and outlives the keyboard, so a test that ends with the keyboard shown
    // would pass its height on to the next one.
    BaseUI::keyboardOffset = 0.0f;
    TimedEngineTest::TearDown();
  }

  // One ImGui frame: `body` (the host's panels), then the keyboard.
  template <class Body>
  void frame(Body body) {
    // The body runs after NewFrame has read the input and before the keyboard draws. A key that
    // the body presses is therefore first seen by ImGui in the following frame, and this is why
    // the shortcut tests press in one frame and check in the next. Hidden keyboards are drawn too,
    // since the counters have to run on.
    ImGui::NewFrame();
    body();
    keyboard->draw(viewportEvent);
    ImGui::EndFrame();
  }
  void frame() {
    frame([] {});
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
  // A left click at `at`: down for one frame, up the next.
  void clickAt(ImVec2 at) {
    // ImGui sees a click when the button is newly down at NewFrame, so the state is set before the
    // frame. The second frame releases the button, without which the next clickAt() would be a
    // held button and no new click. Each click costs two frames of any running guard.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }
  // A click on the key labelled `label` of the current key set.
  void clickKey(const std::string& label) {
    // The search goes by the unshifted label and throws when the current key set has no such key,
    // so a digit needs a click on "123" first.
    const auto [row, index] = keyboardKeyPosition(*keyboard, label);
    clickAt(keyboardKeyRect(*keyboard, row, index, 0, kKeyboardDisplay.x, kKeyboardDisplay.y).center());
  }
  // With the letters shown at pixel ratio 1 this is y = 720 - 242.76 - 20 = 457.24. The height is
  // 0 while the keyboard is hidden, so call this only while it is shown.
  ImVec2 aboveTheKeyboard() const { return ImVec2(400, kKeyboardDisplay.y - keyboard->getKeyboardHeight() - 20); }

  // The key labelled `label` in the current key set or the toolbar.
  Key keyNamed(const std::string& label) const {
    // The key set is searched before the toolbar, so a label found in both gives the key set's
    // key. A missing label fails the test but does not stop it: the caller goes on with a default
    // key, which has an empty label and types nothing.
    for (const auto& row : keyboard->getCurrentLayout()) {
      for (const auto& key : row) {
        if (key.label == label) return key;
      }
    }
    for (const auto& key : keyboard->getToolbarKeys()) {
      if (key.label == label) return key;
    }
    ADD_FAILURE() << "no key " << label;
    return {};
  }
  void tap(const std::string& label) { keyboard->handleKeyPress(keyNamed(label)); }
  // The first key of that type in the current key set.
  Key keyOfType(VirtualKeyboard::KeyType type) const {
    for (const auto& row : keyboard->getCurrentLayout()) {
      for (const auto& key : row) {
        if (key.type == type) return key;
      }
    }
    ADD_FAILURE() << "no key of type " << type;
    return {};
  }
  Key shiftKey() const { return keyOfType(VirtualKeyboard::Shift); }

  // Binds the keyboard to a field whose every new text lands in `told`.
  void bindField(const std::string& value = "", bool numeric = false, bool secret = false) {
    // Binds by name alone, with no document element behind it. That is why a replaced document
    // leaves this binding in place. The initial value is not reported, so `told` holds only later
    // changes.
    keyboard->setActiveInput(
        "field", value, [this](const std::string& text) { told.push_back(text); }, numeric, secret);
  }
  // The placeholder keeps "never called back" apart from a callback with an empty text, which is
  // what deleting the last character sends.
  std::string lastTold() const { return told.empty() ? "(nothing)" : told.back(); }

  int keyIndex(ImGuiKey key) const { return ImGui::GetIO().KeyMap[key]; }
  bool keyDown(ImGuiKey key) const { return ImGui::GetIO().KeysDown[keyIndex(key)]; }

  std::vector<std::string> keyboardLogLines() {
    std::vector<std::string> lines;
    for (const auto& line : ogre.log().lines()) {
      if (line.find("[VirtualKeyboard] ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<Ogre::OverlaySystem> overlays;
  std::unique_ptr<ImGuiContextScope> imgui;
  // The keyboard's clipboard backend holds this object's address between SetUp and TearDown, so
  // tests can set and read the text directly.
  TextClip clip;
  std::shared_ptr<VirtualKeyboard> keyboard;
  // Only fills draw()'s parameter; the tests never set anything in it.
  Ogre::RenderTargetViewportEvent viewportEvent{};
  std::vector<std::string> told;
};

using VirtualKeyboardKeysTest = VirtualKeyboardTest;
using VirtualKeyboardBindingTest = VirtualKeyboardTest;
using VirtualKeyboardUtf8Test = VirtualKeyboardTest;
using VirtualKeyboardSecretTest = VirtualKeyboardTest;
using VirtualKeyboardFrameTest = VirtualKeyboardTest;

}  // namespace

TEST_F(VirtualKeyboardKeysTest, shiftAndCapsLockTypeAndLabelAsTheirStateMachineSays) {
  // Both keys are made by hand, so the cases do not depend on a key set offering them.
  const Key capsLock{"Caps", "Caps", 1.0f, VirtualKeyboard::CapsLock, ""};
  const Key blank{};
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    std::string shiftLabel;
  };
  // One Shift holds for one key: Shift, a, a types "Aa". A second Shift locks capitals. A third
  // leaves the lock on, so both letters are still capital, and a fourth clears everything. Caps
  // after a single Shift locks as well, and a second Caps unlocks. A blank key types nothing but
  // still uses up a single Shift, so Shift, blank, a types "a".
  const std::vector<Case> cases = {
      {{"Shift"}, "", "SHIFT"},
      {{"Shift", "a"}, "A", "Shift"},
      {{"Shift", "a", "a"}, "Aa", "Shift"},
      {{"Shift", "Shift", "a", "a"}, "AA", "CAPS"},
      {{"Shift", "Shift", "Shift", "a", "a"}, "AA", "CAPS"},
      {{"Shift", "Shift", "Shift", "Shift", "a"}, "a", "Shift"},
      {{"Shift", "Caps", "a", "a"}, "AA", "CAPS"},
      {{"Caps", "a", "Caps", "a"}, "Aa", "Shift"},
      {{"Shift", "blank", "a"}, "a", "Shift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    // A new keyboard for each case, since a case may end with the capitals lock on and that would
    // change the letters of the next.
    keyboard = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
    told.clear();
    bindField();
    for (const std::string& name : c.keys) {
      if (name == "Caps") {
        keyboard->handleKeyPress(capsLock);
      } else if (name == "blank") {
        keyboard->handleKeyPress(blank);
      } else {
        tap(name);
      }
    }
    EXPECT_EQ(keyboard->getActiveValue(), c.typed);
    EXPECT_EQ(keyboard->getKeyLabel(shiftKey()), c.shiftLabel);
  }
}

TEST_F(VirtualKeyboardKeysTest, layoutKeysSwitchKeySetsAndANumericBindingAlwaysShowsTheNumberPad) {
  struct Case {
    std::vector<std::string> switches;
    VirtualKeyboard::Layout shown;
  };
  const std::vector<Case> cases = {
      {{"123"}, VirtualKeyboard::Numbers},
      {{"123", "#+="}, VirtualKeyboard::Symbols},
      {{"123", "#+=", "123"}, VirtualKeyboard::Numbers},
      {{"123", "ABC"}, VirtualKeyboard::Letters},
      {{"123", "#+=", "ABC"}, VirtualKeyboard::Letters},
      // Only the exact three names switch.
      {{"abc"}, VirtualKeyboard::Letters},
      {{"12"}, VirtualKeyboard::Letters},
      {{"123 "}, VirtualKeyboard::Letters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.switches));
    // The previous case ended on the number pad. A plain binding brings the letters back, so each
    // case starts from the same key set.
    bindField();
    for (const std::string& target : c.switches) {
      keyboard->handleKeyPress({target, target, 1.0f, VirtualKeyboard::SwitchLayout, target});
    }
    EXPECT_EQ(keyboard->getLayoutKind(), c.shown);
    bindField("", true);
    EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::NumericOnly) << "whatever was showing";
    keyboard->setVisible(false);
    EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::NumericOnly) << "hiding keeps the set";
  }
  bindField();
  EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::Letters) << "the next plain binding";
}

TEST_F(VirtualKeyboardKeysTest, theFiveBlankSymbolKeysTypeNothing) {
  bindField("x");
  tap("123");
  tap("#+=");
  // After "123" and "#+=" this is the second row of the symbols. The blanks sit in the row like
  // any other key, so a press on one does reach handleKeyPress().
  const auto& row = keyboard->getCurrentLayout().at(1);
  int blanks = 0;
  for (const Key& key : row) {
    if (!key.label.empty()) continue;
    ++blanks;
    keyboard->handleKeyPress(key);
    EXPECT_EQ(keyboard->getKeyLabel(key), "");
  }
  EXPECT_EQ(blanks, 5);
  EXPECT_EQ(keyboard->getActiveValue(), "x");
  EXPECT_TRUE(told.empty());
}

TEST_F(VirtualKeyboardKeysTest, keysWithoutAnActionOnlyStartTheKeyGuard) {
  struct Case {
    std::int32_t type;
    bool guards;
  };
  // A click above the keyboard in the frame after the key closes it unless
  // the key started the 5-frame guard.
  for (const Case c : {Case{11, true}, Case{12, true}, Case{25, true}, Case{VirtualKeyboard::Shift, false},
                       Case{VirtualKeyboard::SwitchLayout, false}}) {
    SCOPED_TRACE(c.type);
    bindField("x");
    keyboard->setVisible(true);
    frame();
    // The two frames of the click below fall within the five guarded frames, so a guarding key
    // keeps the keyboard open. Shift and the layout switch start no guard, and the same click
    // closes it.
    keyboard->handleKeyPress({"k", "K", 1.0f, static_cast<VirtualKeyboard::KeyType>(c.type), ""});
    if (c.guards) {
      EXPECT_EQ(keyboard->getActiveValue(), "x");
      EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::Letters);
      EXPECT_FALSE(keyboard->isShiftActive());
      EXPECT_TRUE(told.empty());
    }
    clickAt(aboveTheKeyboard());
    EXPECT_EQ(keyboard->visible, c.guards);
    keyboard->setVisible(false);
    // Hiding starts a close guard of fifteen frames. Drawing them here lets it run out, along with
    // any key guard, so no case inherits a counter from the one before.
    frames(15);
    told.clear();
  }
}

TEST_F(VirtualKeyboardKeysTest, getKeyColorIgnoresTheKeyType) {
  for (const std::int32_t type : {0, 1, 3, 5, 7, 8, 15, 16}) {
    const Key key{"k", "K", 1.0f, static_cast<VirtualKeyboard::KeyType>(type), ""};
    for (const bool hovered : {false, true}) {
      for (const bool pressed : {false, true}) {
        const ImVec4 colour = VirtualKeyboard::getKeyColor(key, hovered, pressed);
        // Pressed wins over hovered when both are set. Blue is 0.05 above the other two, so a
        // pressed key is 0.48, 0.48, 0.53, fully opaque.
        const float expected = pressed ? 0.48f : hovered ? 0.38f : 0.28f;
        EXPECT_NEAR(colour.x, expected, 1e-6) << type;
        EXPECT_NEAR(colour.y, expected, 1e-6) << type;
        EXPECT_NEAR(colour.z, expected + 0.05f, 1e-6) << type;
        EXPECT_EQ(colour.w, 1.0f) << type;
      }
    }
  }
}

TEST_F(VirtualKeyboardKeysTest, sizesGrowWithPixelRatiosAboveOneOnlyAndTheHeightIsZeroWhileHidden) {
  struct Case {
    float ratio;
    float keyHeight;
    float lettersHeight;
    float numericHeight;
  };
  // At ratio 1 sizes are scaled by 0.7: 67.2 * 0.7 = 47.04. The letters' height is 0.7 * (36 + 4 *
  // (67.2 + 8) + 10) = 242.76 and the number pad's is 0.7 * (36 + 5 * (54.6 + 8) + 10) = 251.3.
  // Ratio 2 doubles them all, while 0.5 gives the same sizes as 1.
  for (const Case c : {Case{1.0f, 47.04f, 242.76f, 251.3f}, Case{2.0f, 94.08f, 485.52f, 502.6f},
                       Case{0.5f, 47.04f, 242.76f, 251.3f}}) {
    SCOPED_TRACE(c.ratio);
    Ogre::OverlayManager::getSingleton().setPixelRatio(c.ratio);
    EXPECT_NEAR(VirtualKeyboard::keyboardScaledSize(67.2f), c.keyHeight, 1e-3);
    bindField();
    EXPECT_EQ(keyboard->getKeyboardHeight(), 0.0f) << "hidden";
    keyboard->setVisible(true);
    EXPECT_NEAR(keyboard->getKeyboardHeight(), c.lettersHeight, 1e-3);
    // Binding a numeric field while the keyboard is shown changes the height at once, with no
    // frame in between.
    bindField("", true);
    EXPECT_NEAR(keyboard->getKeyboardHeight(), c.numericHeight, 1e-3);
    keyboard->setVisible(false);
    EXPECT_EQ(keyboard->getKeyboardHeight(), 0.0f) << "hidden, numbers showing";
  }
  Ogre::OverlayManager::getSingleton().setPixelRatio(1.0f);
}

TEST_F(VirtualKeyboardBindingTest, typingCallsBackEachTextAndTheFirstCharacterAddsTheAttribute) {
  pugi::xml_document document;
  pugi::xml_node cube = document.append_child("Cube");
  keyboard->setActiveInput(
      cube, "name", "", [this](const std::string& text) { told.push_back(text); }, false);
  EXPECT_FALSE(cube.attribute("name")) << "binding writes nothing";
  tap("a");
  EXPECT_STREQ(cube.attribute("name").value(), "a");
  tap("b");
  EXPECT_EQ(told, (std::vector<std::string>{"a", "ab"}));
  EXPECT_STREQ(cube.attribute("name").value(), "ab");
}

// The owner of a secret field forgets it: the keyboard's own copy goes too.
TEST_F(VirtualKeyboardBindingTest, forgettingTheBoundFieldUnbindsHidesAndEmptiesItsCopyOtherFieldsAreKept) {
  keyboard->setActiveInput(
      "exportAndroidStorePwd", "", [this](const std::string& text) { told.push_back(text); }, false, true);
  keyboard->setVisible(true);
  tap("s");
  tap("k");
  EXPECT_EQ(keyboard->getActiveValue(), "sk");
  keyboard->forgetInput("exportSignPassword");
  EXPECT_TRUE(keyboard->isBound()) << "another field's name";
  keyboard->forgetInput("exportAndroidStorePwd");
  EXPECT_FALSE(keyboard->isBound());
  EXPECT_EQ(keyboard->getActiveValue(), "");
  EXPECT_FALSE(keyboard->visible);
  EXPECT_EQ(BaseUI::keyboardOffset, 0.0f);
  tap("x");
  EXPECT_EQ(told, (std::vector<std::string>{"s", "sk"})) << "nothing reaches the forgotten field";
}

TEST_F(VirtualKeyboardBindingTest, backspaceToEmptyRemovesTheAttributeThenSendsImGuiABackspaceForOneFrame) {
  pugi::xml_document document;
  pugi::xml_node cube = document.append_child("Cube");
  cube.append_attribute("name") = "ab";
  keyboard->setActiveInput(
      cube, "name", "ab", [this](const std::string& text) { told.push_back(text); }, false);
  tap("<x");
  EXPECT_STREQ(cube.attribute("name").value(), "a");
  tap("<x");
  EXPECT_FALSE(cube.attribute("name")) << "the empty text removes the attribute";
  EXPECT_EQ(told, (std::vector<std::string>{"a", ""}));
  // The two presses so far edited the bound text themselves. The key is passed on to ImGui only
  // when there is nothing left to delete, or a field would lose two characters for one press.
  EXPECT_FALSE(keyDown(ImGuiKey_Backspace));

  frame([&] { tap("<x"); });
  EXPECT_EQ(told.size(), 2u) << "nothing more to tell";
  EXPECT_FALSE(cube.attribute("name"));
  const int backspace = keyIndex(ImGuiKey_Backspace);
  // With repeat off, IsKeyPressed is true only in the frame in which the key goes down, so this
  // also proves that the press did not arrive earlier.
  frame([&] { EXPECT_TRUE(ImGui::IsKeyPressed(backspace, false)) << "down through the next frame"; });
  frame([&] {
    EXPECT_FALSE(ImGui::IsKeyDown(backspace));
    EXPECT_TRUE(ImGui::IsKeyReleased(backspace)) << "up the frame after";
  });
}

TEST_F(VirtualKeyboardBindingTest, withNothingBoundCopyAndPasteDoNothing) {
  clip.text = "outside";
  tap("Copy");
  tap("Paste");
  EXPECT_EQ(clip.text, "outside");
  EXPECT_FALSE(keyboard->isBound());
  EXPECT_TRUE(told.empty());
}

TEST_F(VirtualKeyboardBindingTest, editingShortcutsReachImGuiWithCtrlForOneFrameBoundOrNot) {
  struct Case {
    const char* name;
    void (VirtualKeyboard::*operation)();
    ImGuiKey key;
  };
  const std::vector<Case> cases = {{"select all", &VirtualKeyboard::selectAll, ImGuiKey_A},
                                   {"cut", &VirtualKeyboard::cutToClipboard, ImGuiKey_X},
                                   {"undo", &VirtualKeyboard::undo, ImGuiKey_Z},
                                   {"redo", &VirtualKeyboard::redo, ImGuiKey_Y}};
  for (const Case& c : cases) {
    for (const bool bound : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bound ? ", bound" : ", unbound"));
      if (bound) {
        bindField("text");
      } else {
        // The unbound round follows the previous operation's bound one, so the binding has to be
        // dropped explicitly.
        keyboard->clearActiveInput();
      }
      // std::shared_ptr has no ->* operator, so the member pointer is called through the raw
      // pointer.
      frame([&] { (keyboard.get()->*c.operation)(); });
      frame([&] {
        EXPECT_TRUE(ImGui::GetIO().KeyCtrl);
        EXPECT_TRUE(ImGui::IsKeyPressed(keyIndex(c.key), false));
      });
      frame([&] {
        EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
        EXPECT_FALSE(ImGui::IsKeyDown(keyIndex(c.key)));
      });
      if (bound) {
        EXPECT_EQ(keyboard->getActiveValue(), "text") << "the bound text is ImGui's to change";
      }
    }
  }
}

TEST_F(VirtualKeyboardBindingTest, anOpenerCannotReopenWithinFifteenFramesOfHidingButCanAfterEnter) {
  // The openers' protocol: no reopening while the close guard runs.
  const auto openerTaps = [this] {
    if (keyboard->closeGuardFrames >= 1) return;
    keyboard->openGuardFrames = 3;
    bindField();
    keyboard->setVisible(true);
  };
  openerTaps();
  ASSERT_TRUE(keyboard->visible);
  keyboard->setVisible(false);
  // The guard drops by one each frame. After 14 frames one is left and the opener still returns
  // early; the 15th brings it to zero.
  for (int i = 0; i < 14; ++i) {
    frame();
    openerTaps();
    ASSERT_FALSE(keyboard->visible) << "frame " << i + 1;
  }
  frame();
  openerTaps();
  EXPECT_TRUE(keyboard->visible) << "the fifteenth frame";

  keyboard->handleKeyPress({"Go", "Go", 1.0f, VirtualKeyboard::Enter, ""});
  EXPECT_FALSE(keyboard->visible);
  EXPECT_FALSE(keyboard->isBound());
  openerTaps();
  EXPECT_TRUE(keyboard->visible) << "Enter starts no guard";
}

TEST_F(VirtualKeyboardBindingTest, theOffsetIsTheHeightWhileShownAndZeroAfterEveryWayOfClosing) {
  bindField();
  keyboard->setVisible(true);
  EXPECT_NEAR(BaseUI::keyboardOffset, 242.76f, 1e-3);
  bindField("", true);
  // Showing it again after the binding sets the offset from the new key set's height, so the check
  // does not rely on the binding moving the offset itself.
  keyboard->setVisible(true);
  EXPECT_NEAR(BaseUI::keyboardOffset, 251.3f, 1e-3);

  struct Case {
    const char* way;
    std::function<void()> close;
  };
  const std::vector<Case> cases = {
      {"setVisible(false)", [this] { keyboard->setVisible(false); }},
      {"the hide key", [this] { keyboard->handleKeyPress(keyOfType(VirtualKeyboard::Hide)); }},
      {"the Enter key", [this] { keyboard->handleKeyPress({"Go", "Go", 1.0f, VirtualKeyboard::Enter, ""}); }},
      {"injectEnter", [this] { keyboard->injectEnter(); }},
      {"a click above", [this] { clickAt(aboveTheKeyboard()); }},
      {"a desktop frame",
       [this] {
         engine->mobile = false;
         frame();
         engine->mobile = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    // Outlasts the fifteen-frame guard that the previous way of closing may have started.
    frames(16);
    bindField();
    keyboard->setVisible(true);
    ASSERT_GT(BaseUI::keyboardOffset, 0.0f);
    c.close();
    EXPECT_FALSE(keyboard->visible);
    EXPECT_EQ(BaseUI::keyboardOffset, 0.0f);
  }
}

TEST_F(VirtualKeyboardUtf8Test, aKeyOfSeveralBytesTypesItsWholeCharacter) {
  const Key accented{"é", "É", 1.0f, VirtualKeyboard::Character, ""};
  pugi::xml_document document;
  pugi::xml_node label = document.append_child("Label");
  keyboard->setActiveInput(
      label, "text", "caf", [this](const std::string& text) { told.push_back(text); }, false);
  // The plain press appends C3 A9 and the shifted one C3 89. Handling bytes one at a time would
  // leave half a character in the attribute or in the callback.
  keyboard->handleKeyPress(accented);
  keyboard->handleKeyPress(shiftKey());
  keyboard->handleKeyPress(accented);
  EXPECT_EQ(keyboard->getActiveValue(), "caféÉ");
  EXPECT_STREQ(label.attribute("text").value(), "caféÉ");
  EXPECT_EQ(lastTold(), "caféÉ");
}

TEST_F(VirtualKeyboardUtf8Test, backspaceRemovesOneWholeCharacterAndLeavesValidUtf8) {
  struct Case {
    std::string before;
    std::string after;
  };
  // "€" is three bytes and "😀" four, and both go in one press. Broken text loses only its last
  // byte: a stray 80 after "a" goes alone, and the cut sequence E2 82 becomes E2. Every press on
  // text that is not empty thus removes something, even when the bytes form no character.
  const std::vector<Case> cases = {
      {"ab", "a"},         {"naïve ☃", "naïve "}, {"aé", "a"},   {"a😀", "a"},
      {"€", ""},           {"a\x80", "a"},           {"\xe2\x82", "\xe2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    bindField(c.before);
    tap("<x");
    EXPECT_EQ(keyboard->getActiveValue(), c.after);
    // Broken input may stay broken, as E2 does, so only text that was whole before must be whole
    // after.
    if (isWholeUtf8(c.before)) {
      EXPECT_TRUE(isWholeUtf8(keyboard->getActiveValue()));
    }
  }
}

TEST_F(VirtualKeyboardUtf8Test, pastedTextBackspacedOnceStaysValidUtf8) {
  pugi::xml_document document;
  pugi::xml_node label = document.append_child("Label");
  keyboard->setActiveInput(
      label, "text", "", [this](const std::string& text) { told.push_back(text); }, false);
  clip.text = "naïve ☃";
  tap("Paste");
  EXPECT_EQ(lastTold(), "naïve ☃");
  tap("<x");
  EXPECT_EQ(lastTold(), "naïve ");
  EXPECT_STREQ(label.attribute("text").value(), "naïve ");
  EXPECT_TRUE(isWholeUtf8(keyboard->getActiveValue()));
}

TEST_F(VirtualKeyboardUtf8Test, withNothingBoundACharacterReachesTheActiveImGuiFieldTheNextFrame) {
  char buffer[32] = "";
  bool active = false;
  const auto field = [&](bool focus) {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##text", buffer, sizeof buffer);
    active = ImGui::IsItemActive();
    ImGui::End();
  };
  // ImGui grants a focus request in a later frame, so the field is drawn once to ask and once more
  // to become active.
  frame([&] { field(true); });
  frame([&] { field(false); });
  ASSERT_TRUE(active);
  // Typed after the field was drawn, as a key press in the keyboard is.
  frame([&] {
    field(false);
    keyboard->handleKeyPress({"é", "É", 1.0f, VirtualKeyboard::Character, ""});
    keyboard->handleKeyPress(keyNamed("x"));
  });
  // The field had already read its input for this frame. ImGui empties the character queue when a
  // frame ends, so the keyboard has to hold the text back until then for the next frame's field to
  // find it.
  EXPECT_STREQ(buffer, "");
  frame([&] { field(false); });
  EXPECT_STREQ(buffer, "éx");
  frame([&] { field(false); });
  EXPECT_STREQ(buffer, "éx") << "typed once";
}

TEST_F(VirtualKeyboardSecretTest, aSecretIsNeitherLoggedNorCopiedWhileAPlainTextIsCopied) {
  for (const bool secret : {true, false}) {
    SCOPED_TRACE(secret ? "secret" : "plain");
    keyboard->setVisible(false);
    frames(16);
    clip.text = "before";
    keyboard->setActiveInput(
        "password", "", [this](const std::string& text) { told.push_back(text); }, false, secret);
    keyboard->setVisible(true);
    frame();
    // Real clicks take the drawing path as well as the key handling, so log lines from both are
    // checked below. "123" switches to the digits before the "2".
    for (const char* key : {"h", "u", "n", "t", "e", "r", "123", "2"}) clickKey(key);
    ASSERT_EQ(keyboard->getActiveValue(), "hunter2");
    // Copy, the toolbar's left button.
    const float top = kKeyboardDisplay.y - keyboard->getKeyboardHeight();
    // The toolbar begins one padding below the keyboard's top, 4.2 pixels at this ratio, and is
    // 25.2 high, so 10 pixels down falls inside it.
    clickAt(ImVec2(100, top + 10));
    EXPECT_EQ(clip.text, secret ? "before" : "hunter2");
  }
  const std::string secret = "hunter2";
  for (const std::string& line : keyboardLogLines()) {
    // Looks for each beginning of the text from "hu" on. Single letters occur in ordinary log
    // words, so they are searched for only in quotes or as a character code, such as 'h' or "code
    // 104". The log also holds the plain round, so plain typing must not appear in it either.
    for (std::size_t length = 2; length <= secret.size(); ++length) {
      EXPECT_EQ(line.find(secret.substr(0, length)), std::string::npos) << line;
    }
    for (const char c : secret) {
      EXPECT_EQ(line.find(std::string("'") + c + "'"), std::string::npos) << line;
      EXPECT_EQ(line.find("code " + std::to_string(static_cast<int>(c))), std::string::npos) << line;
    }
  }
  // Without any keyboard lines in the log the checks above would pass without having looked at
  // anything.
  EXPECT_FALSE(keyboardLogLines().empty());
}

TEST_F(VirtualKeyboardBindingTest, aReplacedDocumentUnbindsTheKeyboardBeforeItsElementIsFreed) {
  auto document = std::make_unique<pugi::xml_document>();
  pugi::xml_node cube = document->append_child("Cube");
  keyboard->setActiveInput(
      cube, "name", "", [this](const std::string& text) { told.push_back(text); }, false);
  keyboard->setVisible(true);
  // The event has to come before the document is freed: the binding points into it, and the key
  // presses below would otherwise write to freed memory.
  fireGameDocumentReplaced();
  document.reset();
  tap("a");
  tap("<x");
  EXPECT_FALSE(keyboard->isBound());
  EXPECT_TRUE(told.empty());

  bindField("kept");
  fireGameDocumentReplaced();
  EXPECT_TRUE(keyboard->isBound()) << "a field that is no document element stays bound";

  // A destroyed keyboard must no longer be listening, or this last event would call into an object
  // that is gone.
  auto gone = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
  gone.reset();
  fireGameDocumentReplaced();
}

TEST_F(VirtualKeyboardFrameTest, aDesktopFrameHidesTheKeyboardAndStandsItsCountersStill) {
  engine->mobile = false;
  bindField("x");
  keyboard->setVisible(true);
  keyboard->openGuardFrames = 3;
  frames(2);
  EXPECT_FALSE(keyboard->visible);
  EXPECT_EQ(BaseUI::keyboardOffset, 0.0f);
  // The two frames drawn did not count it down. The binding is kept as well, so a desktop frame
  // hides the keyboard without closing the input.
  EXPECT_EQ(keyboard->openGuardFrames, 3);
  EXPECT_TRUE(keyboard->isBound());
}

TEST_F(VirtualKeyboardFrameTest, thePopupLastsEighteenDrawnFramesAndANewPressRestartsIt) {
  keyboard->setVisible(true);
  bindField();
  // The pop-up is 60 * 0.7 = 42 wide and high. Centred over an 80 wide key at x = 100 it starts at
  // 100 + 19 = 119, and with a gap of 7 above the key's top at 500 its own top is 451.
  keyboard->showCharacterPopup("q", ImVec2(100, 500), 80, 47);
  EXPECT_NEAR(keyboard->getPopupPosition().x, 100 + (80 - 42) * 0.5f, 1e-3);
  EXPECT_NEAR(keyboard->getPopupPosition().y, 500 - 42 - 7, 1e-3);
  // The press frame draws it, then 17 more.
  for (int i = 1; i < 18; ++i) {
    frame();
    ASSERT_TRUE(keyboard->isPopupActive()) << i;
  }
  keyboard->showCharacterPopup("w", ImVec2(200, 500), 80, 47);
  // One frame of the first pop-up was left. Seventeen more with "w" still showing prove that the
  // count began again, and the frame after them ends it and clears the text.
  for (int i = 1; i < 18; ++i) frame();
  EXPECT_TRUE(keyboard->isPopupActive());
  EXPECT_EQ(keyboard->getPopupText(), "w");
  frame();
  EXPECT_FALSE(keyboard->isPopupActive());
  EXPECT_EQ(keyboard->getPopupText(), "");
}

TEST_F(VirtualKeyboardFrameTest, textWaitingForTheFrameEndOutlivesNeitherTheKeyboardNorItsContext) {
  {
    // The keyboard goes first: the frame's end must not reach it.
    auto goneFirst = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
    // Drives ImGui directly, because frame() would also draw the fixture's own keyboard. The
    // character is still waiting when its keyboard is destroyed, so it must never reach the queue.
    ImGui::NewFrame();
    goneFirst->injectCharacter('a');
    goneFirst.reset();
    ImGui::EndFrame();
    EXPECT_TRUE(ImGui::GetIO().InputQueueCharacters.empty());
  }
  {
    // The context goes first: the keyboard must not reach back into it.
    auto outliving = std::make_shared<VirtualKeyboard>("VirtualKeyboard");
    {
      ImGuiContextScope shortLived;
      outliving->injectCharacter('a');
    }
    outliving.reset();
  }
}

TEST_F(VirtualKeyboardBindingTest, navigationKeysReachImGuiAsTheirKeysForOneFrame) {
  struct Case {
    VirtualKeyboard::KeyType type;
    ImGuiKey key;
  };
  for (const Case c : {Case{VirtualKeyboard::CursorLeft, ImGuiKey_LeftArrow},
                       Case{VirtualKeyboard::CursorRight, ImGuiKey_RightArrow}, Case{VirtualKeyboard::Home, ImGuiKey_Home},
                       Case{VirtualKeyboard::End, ImGuiKey_End}, Case{VirtualKeyboard::Tab, ImGuiKey_Tab},
                       Case{VirtualKeyboard::Delete, ImGuiKey_Backspace}}) {
    SCOPED_TRACE(c.type);
    // The bound text must be empty for the Delete case: with text in it the key would shorten that
    // text and send ImGui nothing.
    bindField("");
    frame([&] { keyboard->handleKeyPress({"k", "k", 1.0f, c.type, ""}); });
    frame([&] {
      EXPECT_TRUE(ImGui::IsKeyPressed(keyIndex(c.key), false));
      EXPECT_FALSE(ImGui::GetIO().KeyShift) << "the keys never extend a selection";
    });
    frame([&] { EXPECT_FALSE(ImGui::IsKeyDown(keyIndex(c.key))); });
  }
}

TEST_F(VirtualKeyboardBindingTest, aSavedFocusIsGivenBackBeforeEachKeyUntilTheKeyboardCloses) {
  char buffer[16] = "";
  ImGuiID fieldId = 0;
  const auto field = [&](bool focus) {
    ImGui::Begin("Host", nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##text", buffer, sizeof buffer);
    fieldId = ImGui::GetItemID();
    ImGui::End();
  };
  frame([&] { field(true); });
  frame([&] {
    field(false);
    ASSERT_EQ(ImGui::GetActiveID(), fieldId);
    keyboard->saveCurrentFocus();
    // Stands in for a press on the keyboard taking the focus from the field. The saved id has to
    // be put back first, or the key's input would reach no field.
    ImGui::ClearActiveID();
    keyboard->handleKeyPress(keyNamed("x"));
    EXPECT_EQ(ImGui::GetActiveID(), fieldId) << "given back before the key acted";
  });
  EXPECT_TRUE(ogre.log().contains("[VirtualKeyboard] Restored ActiveId and NavId to: " + std::to_string(fieldId)));

  // The keyboard was never shown in this test, so hiding drops the saved focus even when there is
  // nothing to hide. The next key press then leaves ImGui without an active item.
  keyboard->setVisible(false);
  frame([&] {
    field(false);
    ImGui::ClearActiveID();
    keyboard->handleKeyPress(keyNamed("x"));
    EXPECT_EQ(ImGui::GetActiveID(), 0u) << "closing forgets the saved focus";
  });
}

