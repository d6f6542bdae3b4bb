/*
 * Checks a timed message's display period, word wrapping, layout and Lua properties without
 * opening a window. The timing tests replace the message class's static clock with a variable, so
 * a five second period passes at once and an updateFade call stands for a frame. Because the clock
 * is shared by the whole class, the fixtures that set it also reset it in TearDown.
 */
#include "engine/ui2d/ZrvMessage.h"

#include "engine/core/TimedEngineFixture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Writes the inherited viewport directly, so that layout can be computed for a chosen screen size
// with no engine.
class SizedMessage : public ZrvMessage {
 public:
  explicit SizedMessage(Viewport2D rect = {}) { viewport = rect; }
};

class MessageTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrvMessage::setClock([this] { return now; });
  }
  // The clock lambda points into this fixture but is stored statically, so it has to be dropped
  // before the fixture dies.
  void TearDown() override { ZrvMessage::setClock(nullptr); }
  // One frame's step of the display period at `ms`.
  void frameAt(ZrvMessage& message, float ms) {
    now = ms;
    message.updateFade();
  }
  float now = 0.0f;
};

// ImGui's built-in font, enough to measure words without a window.
class MessageWrapping : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    font = ImGui::GetIO().Fonts->AddFontDefault();
    ImGui::GetIO().Fonts->Build();
    // The wrapping tests call showText, which starts a display period; a constant clock is enough
    // because no time has to pass.
    ZrvMessage::setClock([] { return 0.0f; });
  }
  void TearDown() override {
    ZrvMessage::setClock(nullptr);
    ImGui::DestroyContext();
  }
  // The third argument is ImGui's wrap width; 0 turns its own wrapping off, so the result is the
  // width of the text on one line.
  float width(const std::string& text) {
    return font->CalcTextSizeA(font->FontSize, std::numeric_limits<float>::max(), 0.0f, text.c_str()).x;
  }
  ImFont* font = nullptr;
};

using MessageLuaTest = TimedEngineTest;

}  // namespace

TEST_F(MessageTiming, aMessageStaysOpaqueThenFadesOverHalfASecondAndHides) {
  SizedMessage message;
  message.showText("hi");
  frameAt(message, 4999);
  EXPECT_EQ(message.getFadeAlpha(), 1.0f);
  // The fade begins with this frame, so alpha is still 1 here; 250 ms later half of the 500 ms is
  // gone and alpha is 0.5.
  frameAt(message, 5000);
  EXPECT_EQ(message.getFadeAlpha(), 1.0f);
  frameAt(message, 5250);
  EXPECT_FLOAT_EQ(message.getFadeAlpha(), 0.5f);
  EXPECT_EQ(message.getVisible(), 1.0f);
  frameAt(message, 5500);
  EXPECT_EQ(message.getFadeAlpha(), 0.0f);
  EXPECT_EQ(message.getVisible(), 0.0f);
  // Making a finished message visible by hand does not start a new period: its alpha stays 0 until
  // a new text comes.
  message.setVisible(1);
  frameAt(message, 9000);
  EXPECT_EQ(message.getFadeAlpha(), 0.0f);
}

TEST_F(MessageTiming, theSameTextDoesNotRestartThePeriodButAnotherDoesEvenWhileFading) {
  SizedMessage message;
  message.showText("hi");
  frameAt(message, 3000);
  message.showText("hi");
  frameAt(message, 5000);
  // Had the repeated "hi" at 3000 restarted the period, it would last until 8000 and alpha would
  // still be 1 here.
  frameAt(message, 5250);
  EXPECT_FLOAT_EQ(message.getFadeAlpha(), 0.5f);
  message.showText("ho");
  EXPECT_EQ(message.getFadeAlpha(), 1.0f);
  // "ho" came at 5250, so its period ends at 10250. The frame at 10249 is still inside it and
  // 10300 is the first one past it. The fade counts from that frame, not from 10250, which is why
  // alpha is exactly 1 there.
  frameAt(message, 10249);
  frameAt(message, 10300);
  EXPECT_EQ(message.getFadeAlpha(), 1.0f);
  frameAt(message, 10250 + 5000);
  EXPECT_FLOAT_EQ(message.getFadeAlpha(), 0.0f);
  message.showText("");
  EXPECT_EQ(message.getText(), "");
}

TEST_F(MessageTiming, aNewTimedMessageHidesTheRunningOneAtOnceAnUntimedOneLeavesItAlone) {
  SizedMessage first;
  SizedMessage second;
  first.showText("A");
  // A timeOut of 0 makes the message untimed: it neither hides the running message nor takes the
  // active slot.
  second.setTimeOut(0);
  second.showText("B");
  EXPECT_EQ(first.getVisible(), 1.0f);
  EXPECT_EQ(first.getFadeAlpha(), 1.0f);
  EXPECT_EQ(ZrvMessage::getActiveMessage(), &first);
  second.setTimeOut(5000);
  // The text has to differ from "B", since an unchanged text would start no period and leave the
  // first message active.
  second.showText("C");
  EXPECT_EQ(first.getVisible(), 0.0f);
  EXPECT_EQ(first.getFadeAlpha(), 0.0f);
  EXPECT_EQ(ZrvMessage::getActiveMessage(), &second);
}

TEST_F(MessageTiming, aDestroyedActiveMessageLeavesNothingDangling) {
  auto first = std::make_unique<SizedMessage>();
  first->showText("A");
  // The active pointer does not own the message, so the destructor must clear it; otherwise the
  // next showText would reach for a destroyed object to hide it.
  first.reset();
  EXPECT_EQ(ZrvMessage::getActiveMessage(), nullptr);
  SizedMessage second;
  second.showText("B");
  EXPECT_EQ(ZrvMessage::getActiveMessage(), &second);
  EXPECT_EQ(second.getVisible(), 1.0f);
}

TEST(MessageLayout, defaultsDrawAt48PixelsAndWrapAt450CanvasUnits) {
  const ZrvMessage::Metrics small = SizedMessage({0, 0, 1280, 720}).metrics();
  EXPECT_FLOAT_EQ(small.size, 48.0f);
  // The line step is 1.2 times the size: 48 * 1.2 = 57.6. The wrap width follows the canvas
  // factor, so 1920 / 1280 = 1.5 turns 450 into 675.
  EXPECT_FLOAT_EQ(small.lineStep, 57.6f);
  EXPECT_FLOAT_EQ(small.wrapWidth, 450.0f);
  EXPECT_FLOAT_EQ(SizedMessage({0, 0, 1920, 1080}).metrics().wrapWidth, 675.0f);
}

TEST(MessageLayout, theBlockIsCentredUntilAScriptAssignsX) {
  SizedMessage message({0, 0, 1280, 720});
  // Centred means (1280 - 100) / 2 = 590. setRealX leaves the block centred; setX is what switches
  // it to a fixed left edge.
  EXPECT_FLOAT_EQ(message.blockLeft(100), 590.0f);
  message.setRealX(10);
  EXPECT_FLOAT_EQ(message.blockLeft(100), 590.0f);
  message.setX(10);
  EXPECT_FLOAT_EQ(message.blockLeft(100), 10.0f);
}

TEST_F(MessageWrapping, wordsWrapAtSpacesParagraphsAtLineFeeds) {
  SizedMessage message;
  message.showText("one two three");
  const float fits = width("one two ") + 1.0f;
  // Guards the test itself: if all three words fitted, no wrap would be needed. The expected first
  // line keeps the space it was broken at.
  ASSERT_LT(fits, width("one two three"));
  EXPECT_EQ(message.wrapText(font, font->FontSize, 1.0f, fits), (std::vector<std::string>{"one two ", "three"}));
  // A width of 0 turns wrapping off altogether, and then line feeds do not split the text either,
  // as the size of 1 below shows.
  EXPECT_EQ(message.wrapText(font, font->FontSize, 1.0f, 0.0f), (std::vector<std::string>{"one two three"}));
  message.showText("a\n\nb");
  EXPECT_EQ(message.wrapText(font, font->FontSize, 1.0f, 450), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(message.wrapText(font, font->FontSize, 1.0f, 0.0f).size(), 1u);
  message.showText("unbreakable");
  // A word wider than the limit stays whole on its line and brings no empty line before it.
  EXPECT_EQ(message.wrapText(font, font->FontSize, 1.0f, 5.0f), (std::vector<std::string>{"unbreakable"}));
}

TEST_F(MessageLuaTest, scriptsSetTheTimeOutWidthAndAnyValueAsText) {
  run(R"(
    note = ZrvMessage.new()
    note.timeOut = 2000
    note.textWidth = 300
    note.text = 12
    note.x = 40
    note:init()
    note:addToScene()
  )");
  // The numbers are held as floats, so Lua prints them with ".0", while the text keeps the integer
  // form "12". The script never sets fontSize or shadow, so those two are defaults.
  EXPECT_EQ(eval("note.timeOut"), "2000.0");
  EXPECT_EQ(eval("note.textWidth"), "300.0");
  EXPECT_EQ(eval("note.text"), "12");
  EXPECT_EQ(eval("note.fontSize"), "40.0");
  EXPECT_EQ(eval("note.shadow"), "true");
  EXPECT_EQ(engine->getObjectList2D().size(), 1u);
}
