/*
 * Checks label lines after shaping and reordering, malformed bytes, the Lua-facing properties and
 * the placement arithmetic. The text and placement tests call static functions and need no engine.
 * The Lua test drives one label through scripts and reads each property back as the string eval()
 * returns, so its expectations depend on how Lua prints a value.
 */
#include "engine/ui2d/ZrvLabel.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/input/InputEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Writes at most three bytes per character, enough for code points below U+10000, which all the
// cases here stay under. U+0633 becomes D8 B3.
std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const std::u32string kSalam = U"\u0633\u0644\u0627\u0645";
// Seen starts the word and joins onward, giving U+FEB3. Lam and alef merge into U+FEFC, the final
// form, because seen joins them. Alef does not join onward, so meem stays isolated as U+FEE1.
// Display order then puts the last letter first.
const std::u32string kSalamShown = U"\uFEE1\uFEFC\uFEB3";

using LabelLuaTest = TimedEngineTest;

}  // namespace

TEST(LabelText, linesComeOutShapedAndInDisplayOrder) {
  struct Case {
    const char* what;
    std::u32string in;
    std::u32string out;
  };
  // In the bracket case the first strong character is Arabic, so the whole line runs right to
  // left: the closing bracket comes out first and is mirrored to an opening one.
  const std::vector<Case> cases = {
      {"Arabic word, lam-alef after a joining letter", kSalam, kSalamShown},
      {"Hebrew is only reversed", U"\u05E9\u05DC\u05D5\u05DD", U"\u05DD\u05D5\u05DC\u05E9"},
      {"Arabic inside a left-to-right line", U"abc " + kSalam + U" def", U"abc " + kSalamShown + U" def"},
      {"Latin, digits and punctuation", U"Score: 42 (max 99)!", U"Score: 42 (max 99)!"},
      {"brackets around Arabic keep facing inward", U"(" + kSalam + U")", U"(" + kSalamShown + U")"},
      {"a lone letter is isolated", U"\u0628", U"\uFE8F"},
      {"lam-alef at a word's start is isolated", U"\u0644\u0627", U"\uFEFB"},
      {"a lam ending a word after a joining letter is final", U"\u0628\u0644", U"\uFEDE\uFE91"},
      {"tatweel stays and joins both sides", U"\u0628\u0640\u0628", U"\uFE90\u0640\uFE91"},
      {"letters outside the table are kept", U"\u067E", U"\u067E"},
      {"empty", U"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZrvLabel::processRTLText(utf8(c.in)), utf8(c.out)) << c.what;
}

TEST(LabelText, textAfterAParagraphSeparatorIsKept) {
  const std::string shown = ZrvLabel::processRTLText(utf8(U"ab\u2029cd"));
  EXPECT_EQ(shown, utf8(U"ab\u2029cd"));
  // Only the presence of both halves is checked here, not their order.
  const std::string mixed = ZrvLabel::processRTLText(utf8(kSalam + U"\u2029xy"));
  EXPECT_NE(mixed.find("xy"), std::string::npos);
  EXPECT_NE(mixed.find(utf8(U"\uFEB3")), std::string::npos);
}

TEST(LabelText, malformedBytesAreSkippedWithoutFault) {
  // The literal is split because a hex escape takes every hex digit that follows, and "b" is one.
  // The byte 80 cannot lead a character and is dropped.
  EXPECT_EQ(ZrvLabel::processRTLText("a\x80" "b"), "ab");
  // A three-byte sequence cut after two keeps the bits it has: 2 shifted by 6, plus 2, gives
  // U+0082.
  EXPECT_FALSE(ZrvLabel::processRTLText("\xE2\x82").empty());
}

TEST_F(LabelLuaTest, aLuaLabelKeepsItsTextSizeAndColour) {
  run(R"(
    label = ZrvLabel.new()
    label.text = 'a\r\nb'
    label.fontSize = '20'
    label.fontSize = true
    label:init()
    label:addToScene(nil)
    label:addToScene()
  )");
  // The carriage return turns into a line feed of its own, so "\r\n" yields two.
  EXPECT_EQ(eval("label.text"), "a\n\nb");
  // The string '20' is converted to a number, and the later `true` leaves the size as it was.
  EXPECT_EQ(eval("label.fontSize"), "20.0");
  // Two calls to addToScene list the label once.
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
  EXPECT_EQ(eval("label:getNode() ~= nil"), "true");
  struct Case {
    const char* set;
    const char* read;
  };
  // Digits alone are read as decimal, so 16711680 is 0xFF0000; letters, "#" or "0x" make it
  // hexadecimal. Text that is no number, or needs more than 32 bits, sets white instead of keeping
  // the previous colour.
  for (const Case& c : {Case{"#ff8000", "0xFF8000"}, Case{"0xFF8000", "0xFF8000"}, Case{"FF8000", "0xFF8000"},
                        Case{"16711680", "0xFF0000"}, Case{"zz", "0xFFFFFF"}, Case{"", "0xFFFFFF"},
                        Case{"255", "0x0000FF"}, Case{"0x", "0xFFFFFF"}, Case{"1FFFFFFFF", "0xFFFFFF"}}) {
    run(std::string("label.color = '") + c.set + "'");
    EXPECT_EQ(eval("label.color"), c.read) << c.set;
  }
  run("label.text = {1, 2} label.fontName = 'Arial' label.bold = 1 label.shadow = 1 label.autoCenter = 0");
  EXPECT_EQ(eval("label.text"), "1,2");
  EXPECT_EQ(eval("label.fontName"), "Arial");
  EXPECT_EQ(eval("label.bold"), "true");
  EXPECT_EQ(eval("label.shadow"), "true");
  EXPECT_EQ(eval("label.autoCenter"), "false");
  run("label:RotateTowards('x', 1, 2, 3, 0, 0, 0, 0.5)");

  run("presses = 0 label:onMousePressed(function() presses = presses + 1 end)");
  // Nothing has been drawn, so the bounds are set by hand for the press at 10, 10 to land inside.
  engine->getObjectList2D().front()->updateCachedBounds(0, 0, 50, 50);
  engine->mousePressed(button(10, 10, true));
  engine->mouseReleased(button(10, 10, false));
  EXPECT_EQ(eval("presses"), "1");
  run("label:remove() label:remove()");
}

TEST(LabelPlacement, centredOrByPivot) {
  const auto centred = ZrvLabelBase::calculateTextPosition(400, 300, {100, 20}, 1, true, 0, 0);
  EXPECT_FLOAT_EQ(centred.x, 350);
  EXPECT_FLOAT_EQ(centred.y, 290);
  // The stretch applies to the pivot's x only: 400 - 10 x 2 = 380, but 300 - 5 = 295.
  const auto pivoted = ZrvLabelBase::calculateTextPosition(400, 300, {100, 20}, 2, false, 10, 5);
  EXPECT_FLOAT_EQ(pivoted.x, 380);
  EXPECT_FLOAT_EQ(pivoted.y, 295);
}
