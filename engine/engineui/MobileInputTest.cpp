// The panels' text and number fields and the dialogs' text field, drawn in
// ImGui frames of the test's own on a headless engine whose mobile mode the
// test sets; the on-screen keyboard is the engine UI's.
#include "engine/engineui/MobileInput.h"

#include "engine/engineui/DialogTextInput.h"
#include "engine/engineui/MobileKeyboardTestFixture.h"
#include "engine/engineui/TestPanel.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "utils/net/Utf8Validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A panel whose fields keep their storage in the panel, as panels must.
class FieldPanel : public TestPanel {
 public:
  FieldPanel() : TestPanel("fields") {}
  char text[16] = "";
  char notes[64] = "";
  int count = 0;
  std::vector<std::string> changes;
  int numberChanges = 0;
};

// A test draws a field with `frame`, binds it with `tap`, then calls `type`, which reaches the
// bound storage through the keyboard at once: several tests read the buffer right after `type`,
// with no frame between.
class FieldTest : public MobileKeyboardTest {
 protected:
  // The tracker is one instance shared by every test in the program, so one left armed would carry
  // over into the next test.
  void TearDown() override {
    ZrvImguiUiTracker::instance()->armed = false;
    MobileKeyboardTest::TearDown();
  }

  // One frame of a window over the display's top left holding what `draw`
  // draws, the mouse at `mouse`, its button down when `down`. Notes the
  // rectangle of the last item drawn.
  void frame(const std::function<void()>& draw, ImVec2 mouse = ImVec2(-1, -1), bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    // The mouse state must be set before `NewFrame`, which works out hovering, presses and
    // releases from it. The default (-1, -1) lies outside the window, so such a frame only lays
    // the field out.
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("Fields", nullptr, ImGuiWindowFlags_NoDecoration);
    draw();
    // Read before `End`, while the field is still ImGui's last item. When `draw` draws several
    // fields, only the last one's rectangle is kept, so a `draw` given to `tap` must end with the
    // field to be tapped.
    fieldMin = ImGui::GetItemRectMin();
    fieldMax = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::EndFrame();
  }
  // A finger put down on the field and lifted.
  void tap(const std::function<void()>& draw) {
    // The first frame finds the field, the second hovers over it with the button up, and the third
    // and fourth are the press and the release. A field from (10, 10) to (210, 30) is tapped at
    // (110, 20). `draw` runs four times per tap.
    frame(draw);
    const ImVec2 centre((fieldMin.x + fieldMax.x) / 2, (fieldMin.y + fieldMax.y) / 2);
    frame(draw, centre, false);
    frame(draw, centre, true);
    frame(draw, centre, false);
  }
  // The whole string goes in as one injection and makes one change: eleven digits typed into a
  // number field call its callback once, not eleven times.
  void type(const std::string& text) { keyboard->injectCharacterUTF8(text); }

  // Made with the fixture object, before `SetUp`, and destroyed after `TearDown`, so an ImGui
  // context exists throughout both.
  ImGuiContextScope context{ImVec2(1920, 1080)};
  ImVec2 fieldMin;
  ImVec2 fieldMax;
};

using MobileFieldTest = FieldTest;
using DialogFieldTest = FieldTest;

}  // namespace

TEST_F(MobileFieldTest, aTapBindsTheKeyboardUnderTheLabelWithoutALeadingHashPairAndShowsIt) {
  struct Case {
    const char* label;
    std::string boundAs;
  };
  // A "##" is dropped only at the very start. In "Name##field" it stands in the middle, so the
  // keyboard is bound under the whole label.
  const std::vector<Case> cases{
      {"##search", "search"},
      {"Name", "Name"},
      {"Name##field", "Name##field"},
  };
  FieldPanel panel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    keyboard->injectEnter();
    // The keyboard takes its starting value from the buffer when the field is bound, so the buffer
    // is filled before the tap.
    std::strcpy(panel.text, "old");
    tap([&] { panel.inputText(c.label, panel.text, sizeof panel.text, nullptr); });
    EXPECT_TRUE(keyboard->visible);
    EXPECT_EQ(keyboard->getActiveAttr(), c.boundAs);
    EXPECT_EQ(keyboard->getActiveValue(), "old");
    EXPECT_EQ(keyboard->openGuardFrames, 3) << "the opening tap is no tap outside";
    EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::Letters);
  }
}

TEST_F(MobileFieldTest, keyboardTypingFillsTheBufferAndReportsEachTextWhileTheFieldDrawsNoChange) {
  FieldPanel panel;
  bool returned = false;
  const auto draw = [&] {
    // `|=` gathers the result of every frame, the tap's four and the one after the typing, so a
    // change reported by return value in any of them would be seen.
    returned |= panel.inputText("##name", panel.text, sizeof panel.text,
                                [&](const std::string& text) { panel.changes.push_back(text); });
  };
  tap(draw);
  type("a");
  type("b");
  frame(draw);
  EXPECT_STREQ(panel.text, "ab");
  EXPECT_EQ(panel.changes, (std::vector<std::string>{"a", "ab"}));
  EXPECT_FALSE(returned) << "in mobile mode changes arrive only through the callback";
}

TEST_F(MobileFieldTest, physicalTypingChangesNothing) {
  FieldPanel panel;
  std::strcpy(panel.text, "keep");
  const auto draw = [&] { panel.inputText("##name", panel.text, sizeof panel.text, nullptr); };
  tap(draw);
  for (int i = 0; i < 3; ++i) {
    // The character goes into ImGui's own input queue, as a hardware keyboard's would, and not
    // through the on-screen keyboard. One is queued before each of three frames, so a field that
    // took focus a frame late would still receive some.
    ImGui::GetIO().AddInputCharacter('x');
    frame(draw);
  }
  EXPECT_STREQ(panel.text, "keep");
}

TEST_F(MobileFieldTest, aTapWithinTheClosingGuardOrWithoutAKeyboardDoesNothing) {
  FieldPanel panel;
  // Hiding the keyboard starts the guard. The assertion after it makes sure a guard is running,
  // since otherwise the tap would be an ordinary one.
  keyboard->setVisible(false);
  ASSERT_GE(keyboard->closeGuardFrames, 1);
  tap([&] { panel.inputText("##name", panel.text, sizeof panel.text, nullptr); });
  EXPECT_FALSE(keyboard->visible);
  EXPECT_FALSE(keyboard->isBound());

  // With the guard cleared by hand, the null engine is the only reason left for the second tap to
  // do nothing.
  keyboard->closeGuardFrames = 0;
  tap([&] {
    MobileInput::inputText(nullptr, "##name", panel.text, sizeof panel.text, nullptr, nullptr, false, 0,
                           std::weak_ptr<const void>());
  });
  EXPECT_FALSE(keyboard->visible) << "no engine, no keyboard";
}

TEST_F(MobileFieldTest, aLongKeyboardTextIsCutOnACharacterBoundary) {
  FieldPanel panel;
  tap([&] { panel.inputText("##name", panel.text, sizeof panel.text, nullptr); });
  type("abcdefghijklmn");  // 14 bytes of the 15 that fit
  type("\xC3\xA9");        // "é" would end past them
  EXPECT_STREQ(panel.text, "abcdefghijklmn");
  type("\xE2\x98\x83");
  EXPECT_STREQ(panel.text, "abcdefghijklmn");
  // A plain cut at byte 15 would keep 0xC3 without the byte that completes it, and the buffer
  // would no longer be valid UTF-8.
  EXPECT_TRUE(Utf8Validator::isValid(panel.text));
}

TEST_F(MobileFieldTest, aNumberFieldBindsTheNumberPadAndStoresTheKeyboardsNumberHeldToAnIntsRange) {
  FieldPanel panel;
  panel.count = 7;
  const auto draw = [&] { panel.inputInt("Count", &panel.count, [&] { ++panel.numberChanges; }); };
  tap(draw);
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::NumericOnly);
  EXPECT_EQ(keyboard->getActiveValue(), "7");

  struct Step {
    std::function<void()> act;
    int stored;
  };
  // The steps build on one another: the text goes from "7" to empty, to eleven nines, to twelve.
  // The last step leaves the stored number as it was, yet the callback still runs, because it
  // reports each new text and not each new value.
  const std::vector<Step> steps{
      {[&] { keyboard->injectBackspace(); }, 0},  // an empty text
      {[&] { type("99999999999"); }, INT_MAX},
      {[&] { type("9"); }, INT_MAX},
  };
  int calls = 0;
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(panel.count, step.stored);
    EXPECT_EQ(panel.numberChanges, ++calls);
  }
  // A fresh binding for the negative end, since a sign counts only before the digits. The
  // backspace empties the field first: with a "0" left in front, "0-99" would be read as 0.
  keyboard->injectEnter();
  panel.count = 0;
  tap(draw);
  keyboard->injectBackspace();
  type("-99999999999");
  EXPECT_EQ(panel.count, INT_MIN);
}

TEST(MobileInputNumbers, theLeadingSignAndDigitsAfterWhiteSpaceAreTheNumberHeldToAnIntsEnds) {
  struct Case {
    std::string text;
    int value;
  };
  // Reading stops at the first character that is no digit, so "  \t42x7" gives 42 and not 427.
  // INT_MIN lies one further from zero than INT_MAX: holding the digits to 2147483647 before
  // applying the sign would turn "-2147483648" into -2147483647. The 400 nines overflow any
  // built-in integer type, so the value must be held while the digits are read.
  const std::vector<Case> cases{
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"42", 42},
      {"  \t42x7", 42},
      {"+5", 5},
      {"-17", -17},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {std::string(400, '9'), INT_MAX},
      {"007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(MobileInput::parseInt(c.text), c.value);
  }
}

TEST_F(MobileFieldTest, aMultiLineFieldBindsLettersAndTakesLongTexts) {
  FieldPanel panel;
  tap([&] {
    panel.inputTextMultiline("##notes", panel.notes, sizeof panel.notes, ImVec2(300, 100),
                             [&](const std::string& text) { panel.changes.push_back(text); });
  });
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "notes");
  EXPECT_EQ(keyboard->getLayoutKind(), VirtualKeyboard::Letters);
  type("line");
  EXPECT_STREQ(panel.notes, "line");
  EXPECT_EQ(panel.changes, std::vector<std::string>{"line"});
}

TEST_F(MobileFieldTest, aPasswordFieldBindsAsSecretAndIsNeverCopied) {
  struct Case {
    std::string name;
    int flags;
    std::string copied;
  };
  // The plain row is the control: it shows that `copyToClipboard` does replace "before", so the
  // unchanged clipboard in the password row is due to the flag. In both rows the field itself
  // receives the full text.
  const std::vector<Case> cases{
      {"password", ImGuiInputTextFlags_Password, "before"},
      {"plain", 0, "hunter2"},
  };
  FieldPanel panel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard->injectEnter();
    // Without this the second round would start from "hunter2" and end as "hunter2hunter2", whose
    // 14 bytes still fit the buffer.
    panel.text[0] = '\0';
    clip.text = "before";
    tap([&] { panel.inputText("##secret", panel.text, sizeof panel.text, nullptr, nullptr, false, c.flags); });
    type("hunter2");
    keyboard->copyToClipboard();
    EXPECT_EQ(clip.text, c.copied);
    EXPECT_STREQ(panel.text, "hunter2");
  }
}

// Run under AddressSanitizer: a write into the freed panel is reported.
TEST_F(MobileFieldTest, aPanelDestroyedWhileItsFieldIsBoundGetsNoMoreKeys) {
  auto panel = std::make_unique<FieldPanel>();
  int calls = 0;
  int numberCalls = 0;
  // The callback captures only the test's own counter, never the panel, so the counter can still
  // be read once the panel is gone.
  tap([&] { panel->inputText("##name", panel->text, sizeof panel->text, [&](const std::string&) { ++calls; }); });
  ASSERT_TRUE(keyboard->isBound());
  // A key that arrives while the panel lives proves the binding works; the silence after `reset`
  // means something only because of it.
  type("a");
  ASSERT_EQ(calls, 1);
  panel.reset();
  type("b");
  keyboard->injectBackspace();
  EXPECT_EQ(calls, 1);

  // Number fields store through an int and a callback of another type, so their lifetime is
  // checked separately.
  keyboard->injectEnter();
  panel = std::make_unique<FieldPanel>();
  tap([&] { panel->inputInt("Count", &panel->count, [&] { ++numberCalls; }); });
  ASSERT_TRUE(keyboard->isBound());
  panel.reset();
  type("5");
  EXPECT_EQ(numberCalls, 0);
}

TEST_F(DialogFieldTest, setTextKeepsWholeCharactersThatFitBeforeTheNul) {
  struct Case {
    std::string name;
    std::size_t size;
    std::string text;
    std::string kept;
  };
  const std::string e = "\xC3\xA9";
  const std::string snowman = "\xE2\x98\x83";
  // The size includes the closing NUL, so 256 leaves 255 bytes for text. 254 letters and a
  // two-byte character need 256 and lose the character whole; 253 letters and the same character
  // need exactly 255 and stay. A size of 1 holds the NUL alone.
  const std::vector<Case> cases{
      {"300 bytes into 256", 256, std::string(300, 'x'), std::string(255, 'x')},
      {"a two-byte character across the end", 256, std::string(254, 'a') + e, std::string(254, 'a')},
      {"a two-byte character that just fits", 256, std::string(253, 'a') + e, std::string(253, 'a') + e},
      {"a three-byte character across the end", 8, "abcde" + snowman, "abcde"},
      {"no room at all", 1, "abc", ""},
      {"short", 256, "ab" + e, "ab" + e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogTextInput field(c.size);
    // A longer text goes in first, so that anything of it left behind the shorter one would show
    // up in `getText`.
    field.setText("something longer than before");
    field.setText(c.text);
    EXPECT_EQ(field.getText(), c.kept);
    EXPECT_TRUE(Utf8Validator::isValid(field.getText()));
  }
  DialogTextInput field(16);
  field.setText("abc");
  field.clear();
  EXPECT_EQ(field.getText(), "");
}

TEST_F(DialogFieldTest, aTapBindsTheKeyboardWhichSetsTheFieldsText) {
  auto field = std::make_shared<DialogTextInput>(8);
  field->setText("ab");
  tap([&] { field->draw("##username", ImGuiInputTextFlags_Password, 0.0f); });
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "username");
  EXPECT_EQ(keyboard->getActiveValue(), "ab");
  // Size 8 leaves 7 bytes. "ab" and "cdef" fill 6, and the two-byte character would end at 8, so
  // it is dropped although one byte stays free.
  type("cdef\xC3\xA9");
  EXPECT_EQ(field->getText(), "abcdef") << "cut before the character that does not fit";
  clip.text = "before";
  keyboard->copyToClipboard();
  EXPECT_EQ(clip.text, "before") << "a password field binds as secret";
}

// Run under AddressSanitizer: a write into the freed field is reported.
TEST_F(DialogFieldTest, aFieldDestroyedWhileBoundGetsNoMoreKeys) {
  auto field = std::make_shared<DialogTextInput>(256);
  tap([&] { field->draw("##search", 0, 0.0f); });
  ASSERT_TRUE(keyboard->isBound());
  field.reset();
  type("a");
  keyboard->injectBackspace();
  // The field began empty and the backspace takes back the one letter typed, so no text may remain
  // in the keyboard.
  EXPECT_EQ(keyboard->getActiveValue(), "");
}

TEST_F(DialogFieldTest, aFieldOfWidthZeroIsFourHundredPixelsWide) {
  struct Case {
    bool mobile;
    float width;
    float drawn;
  };
  DialogTextInput field(32);
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  for (const Case c : {Case{false, 0.0f, 400.0f}, Case{true, 0.0f, 400.0f}, Case{false, 250.0f, 250.0f}}) {
    SCOPED_TRACE(testing::Message() << "mobile " << c.mobile << ", width " << c.width);
    engine->mobile = c.mobile;
    tracker.arm();
    frame([&] { field.draw("##search", 0, c.width); });
    // Disarmed before the assertions, because a failing ASSERT leaves the test at once. One record
    // is expected in every round, so a round must not still see the record of the one before.
    tracker.armed = false;
    ASSERT_EQ(tracker.getRecords().size(), 1u);
    const auto& record = tracker.getRecords().front();
    EXPECT_FLOAT_EQ(record.rectMax.x - record.rectMin.x, c.drawn);
    EXPECT_NE(record.statusFlags & ZrvImguiUiTracker::kStatusInputable, 0);
  }
}

TEST_F(FieldTest, everyFieldIsRecordedAsInputableOnTheDesktopAndOnTouch) {
  FieldPanel panel;
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  const std::vector<std::string> labels{"Text", "Hinted", "Notes", "Count"};
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "desktop");
    engine->mobile = mobile;
    tracker.arm();
    // All four fields share one frame, so each has to be found by its label. "Text" and "Hinted"
    // can share a buffer because only their records are looked at.
    frame([&] {
      panel.inputText("Text", panel.text, sizeof panel.text, nullptr);
      panel.inputText("Hinted", panel.text, sizeof panel.text, nullptr, "type here");
      panel.inputTextMultiline("Notes", panel.notes, sizeof panel.notes, ImVec2(200, 60), nullptr);
      panel.inputInt("Count", &panel.count, nullptr);
    });
    tracker.armed = false;
    for (const std::string& label : labels) {
      SCOPED_TRACE(label);
      const auto& records = tracker.getRecords();
      const auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.label == label; });
      ASSERT_NE(found, records.end());
      EXPECT_NE(found->statusFlags & ZrvImguiUiTracker::kStatusInputable, 0);
    }
  }
}

TEST_F(FieldTest, onTheDesktopATypedNumberPastAnIntsRangeIsHeldAtItsEnd) {
  struct Case {
    std::string typed;
    int stored;
  };
  const std::vector<Case> cases{
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-42", -42},
  };
  engine->mobile = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FieldPanel panel;
    panel.count = 5;
    int changes = 0;
    bool focus = true;
    // The ImGui context outlives each case's panel. A label of its own gives every case a separate
    // ImGui id, so no edit state passes from one case to the next.
    const std::string label = "Count##" + c.typed;
    const auto draw = [&] {
      // Focus is asked for once only; ImGui grants it in a later frame, which is why two frames
      // are drawn before the characters are queued.
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      panel.inputInt(label.c_str(), &panel.count, [&] { ++changes; });
    };
    frame(draw);
    frame(draw);
    ImGui::GetIO().AddInputCharactersUTF8(c.typed.c_str());
    frame(draw);
    // A second frame after the typing would expose a change reported twice, since the count must
    // stay at 1.
    frame(draw);
    EXPECT_EQ(panel.count, c.stored);
    EXPECT_EQ(changes, 1);
  }
}
