// The Scene and Source tab strip and the source view, in ImGui frames of the
// test's own, with stand-in panels and clipboard.
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"

#include "editor/chrome/ChromeTestSupport.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "testing/LogRecorder.h"
#include "utils/desktop/IClip.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A panel that counts the frames it was drawn in.
// A panel that counts the frames it was drawn in; while `fails`, it opens a
// child window and throws inside it.
class CountingPanel : public BaseUI {
 public:
  using BaseUI::BaseUI;
  // The count goes up before the throw, so a failed draw counts too. The throw skips EndChild,
  // which leaves the child for the catcher to close.
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    ++draws;
    if (!fails) return;
    ImGui::BeginChild("Broken");
    throw std::runtime_error("panel broke");
  }
  int draws = 0;
  bool fails = false;
};

// Keeps the clipboard in a plain string: a test sets `text` before a paste and reads it after a
// copy, and the desktop's clipboard stays untouched.
class MemoryClip : public IClip {
 public:
  void getText(std::string& out) const override { out = text; }
  void setText(const std::string& in) override { text = in; }
  std::string text;
};

class SceneTabsTest : public ChromeFrameTest {
 protected:
  void SetUp() override {
    ChromeFrameTest::SetUp();
    tabs.init();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    // The fixture only points at the tracker and doesn't own it, so an armed state would outlive
    // this test.
    tracker.armed = false;
    ChromeFrameTest::TearDown();
  }
  void draw() { frame([&] { tabs.draw(event); }); }
  void clickTab(const char* name) {
    // A new window shows its full size from its second frame.
    draw();
    draw();
    const auto found = tracker.findTarget(name, 0, false, false);
    // A failed ASSERT leaves only this helper: the click is skipped, but the calling test runs on
    // and its own checks fail as well.
    ASSERT_TRUE(found.found) << name;
    click([&] { tabs.draw(event); }, found.center);
  }

  // Both panels are declared ahead of `tabs`, so they are built before it and destroyed after it.
  // Nothing here hands them over, yet the tests expect tabs.draw to draw them.
  CountingPanel bottomBar{"bottomBar"};
  CountingPanel sourceEditor{"sourceEditor"};
  Tabs tabs{"tabs"};
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

class SourceEditorTest : public ChromeFrameTest {
 protected:
  void SetUp() override {
    ChromeFrameTest::SetUp();
    tracker.arm();
  }
  void TearDown() override {
    tracker.arm();
    tracker.armed = false;
    ChromeFrameTest::TearDown();
  }
  // The view in a window over the whole display, as the Source tab hosts it.
  void host() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Host");
    view.draw(event);
    ImGui::End();
  }
  void draw() { frame([&] { host(); }); }
  // Finds the button by its label in the frames just drawn, then clicks its center while the same
  // host window is drawn. The label must be on view already: the clipboard buttons exist only for
  // a text above the editable size.
  void clickButton(const char* label) {
    draw();
    draw();
    const auto found = tracker.findTarget(label, 0, false, false);
    ASSERT_TRUE(found.found) << label;
    click([&] { host(); }, found.center);
  }
  static ImGuiWindow* sourceChild() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // ImGui appends an ID to a child window's name, so only the start of the name can be
      // compared.
      if (std::string(window->Name).rfind("Host/SourceChild", 0) == 0) return window;
    }
    return nullptr;
  }
  // The multiline field draws into a child window of its own.
  static bool fieldShown() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // ImGui keeps a window in its list after it stops being drawn. Without the Active check, the
      // field of an earlier, shorter text would still count as shown.
      if (std::string(window->Name).find("##SourceCode") != std::string::npos && window->Active) return true;
    }
    return false;
  }
  bool drawn(const char* label) {
    const auto found = tracker.findTarget(label, 0, false, false);
    return found.found && found.visible;
  }

  MemoryClip clip;
  // The view keeps a reference to `clip`, which must therefore be declared first and destroyed
  // last.
  SourceEditor view{"sourceEditor", clip};
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace

TEST_F(SceneTabsTest, aRefusingCallbackKeepsSceneAndDrawsItsContentInThatFrame) {
  std::vector<std::string> asked;
  tabs.setTabOnChangeCallback([&](std::string name) {
    asked.push_back(name);
    return false;
  });
  clickTab("Source");
  // Comparing the whole list also catches a second call for the same click.
  ASSERT_EQ(asked, std::vector<std::string>{"Source"});
  EXPECT_STREQ(tabs.getActiveTab(), "Scene");
  const int before = bottomBar.draws;
  draw();
  EXPECT_EQ(bottomBar.draws, before + 1);
  // This count covers the frames of the click too, so a source view drawn for a single frame
  // before the refusal would fail here.
  EXPECT_EQ(sourceEditor.draws, 0);
}

TEST_F(SceneTabsTest, anAgreeingCallbackSwitchesAndTheNewContentDrawsInTheSameFrame) {
  tabs.setTabOnChangeCallback([](std::string) { return true; });
  clickTab("Source");
  EXPECT_STREQ(tabs.getActiveTab(), "Source");
  // No draw follows the click, so the count can only come from the click's own frames.
  EXPECT_GT(sourceEditor.draws, 0);
}

TEST_F(SceneTabsTest, aClickOnTheActiveTabCallsNothing) {
  int calls = 0;
  tabs.setTabOnChangeCallback([&](std::string) {
    ++calls;
    return true;
  });
  clickTab("Scene");
  EXPECT_EQ(calls, 0);
  EXPECT_STREQ(tabs.getActiveTab(), "Scene");
}

TEST_F(SceneTabsTest, withoutACallbackEveryClickSwitches) {
  clickTab("Source");
  EXPECT_STREQ(tabs.getActiveTab(), "Source");
  clickTab("Scene");
  EXPECT_STREQ(tabs.getActiveTab(), "Scene");
}

TEST_F(SceneTabsTest, theSceneStripIs32HighOnTheDesktopAnd64InTheMobileLayout) {
  draw();
  draw();
  EXPECT_FLOAT_EQ(tabs.getSize().y, 32.0f);
  // Stays alive to the end of the test, so both frames below are laid out under it.
  MobileContext mobile;
  draw();
  draw();
  EXPECT_FLOAT_EQ(tabs.getSize().y, 64.0f);
}

TEST_F(SceneTabsTest, aFailingContentIsLoggedAndTheFrameEndsBalanced) {
  TestLogManager log;
  bottomBar.fails = true;
  draw();
  EXPECT_TRUE(log.recorder().contains("Error in Tabs::draw: panel broke"));
  // The panel threw with its child window open; an empty stack means that this child and the
  // windows around it were all ended.
  EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
  bottomBar.fails = false;
  clickTab("Source");
  EXPECT_STREQ(tabs.getActiveTab(), "Source") << "the strip works on";
}

TEST_F(SourceEditorTest, upTo100000BytesAreEditedAndMoreShowTheSizeNotice) {
  view.setText(std::string(100000, 'a'));
  draw();
  draw();
  EXPECT_TRUE(fieldShown());
  EXPECT_FALSE(drawn("Copy to Clipboard"));

  // One byte over the limit for editing but far below the buffer's size: the text is still stored
  // in the buffer, and only the way it is shown changes.
  view.setText(std::string(100001, 'a'));
  draw();
  draw();
  EXPECT_FALSE(fieldShown());
  EXPECT_TRUE(drawn("Copy to Clipboard"));
  EXPECT_TRUE(drawn("Paste from Clipboard"));
  // drawnText gives the notice without its spaces, hence the run-together words.
  EXPECT_NE(drawnText(sourceChild()).find("Sourceistoolargetodisplay(100001bytes)."), std::string::npos)
      << drawnText(sourceChild());
}

TEST_F(SourceEditorTest, aPasteReplacesTheTextOnlyWhenItFitsTheBuffer) {
  // Above the 100000 bytes that can be edited, so the view shows the paste button instead of the
  // field.
  const std::string large(200000, 'x');
  struct Case {
    std::string clipboard;
    bool replaces;
  };
  // The buffer holds 1000000 bytes with the closing NUL, so 999999 is the longest paste that fits.
  // One byte more is refused, and so is an empty clipboard; both leave the old text in place.
  const Case cases[] = {
      {std::string(999999, 'p'), true},
      {std::string(1000000, 'p'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    view.setText(large);
    clip.text = c.clipboard;
    clickButton("Paste from Clipboard");
    EXPECT_EQ(view.getText(), c.replaces ? c.clipboard : large) << c.clipboard.size() << " bytes";
  }
}

TEST_F(SourceEditorTest, getTextEndsAtAnInnerNul) {
  // The length 9 is passed because the string would otherwise end at the NUL. setText goes through
  // a C string and so takes only the first 4 bytes.
  view.setText(std::string("<a/>\0<b/>", 9));
  EXPECT_EQ(view.getText(), "<a/>");
  EXPECT_STREQ(view.getTextC(), "<a/>");
}

TEST_F(SourceEditorTest, aDocumentLongerThanTheBufferStaysWholeAndCopiesWhole) {
  // 13 + 1500000 + 14 = 1500027 bytes, more than the buffer holds, so the view keeps the text in a
  // separate string that getText and getTextC then read.
  std::string document = "<Quillmoor3D>" + std::string(1500000, ' ') + "</Quillmoor3D>";
  view.setText(document);
  EXPECT_EQ(view.getText(), document) << "nothing is cut";
  EXPECT_EQ(std::string(view.getTextC()), document);
  clickButton("Copy to Clipboard");
  EXPECT_EQ(clip.text, document);

  // A pasted replacement that fits takes its place.
  clip.text = "<Quillmoor3D/>";
  clickButton("Paste from Clipboard");
  // The short text goes into the buffer and the long string is dropped, so getText must read from
  // the buffer again.
  EXPECT_EQ(view.getText(), "<Quillmoor3D/>");
}

TEST_F(SourceEditorTest, aPlaceShownMarksItsWholeLineUntilTheTextIsReplaced) {
  // The line feeds are at offsets 3 and 14 and the length is 19, so the lines span 0 to 3, 4 to 14
  // and 15 to 19, each end leaving out the line feed. Offset 9 finds the feed at 3 before it and
  // the one at 14 after it, which gives 4 and 14. Offset 500 is first cut to 19.
  const std::string text = "<a>\n  <b x=1/>\n</a>";
  struct Case {
    const char* name;
    std::size_t offset;
    std::size_t start;
    std::size_t end;
  };
  const Case cases[] = {
      {"on the first line", 1, 0, 3},
      {"inside a line", 9, 4, 14},
      {"at a line's start", 4, 4, 14},
      {"on the last line, without a line feed after it", 16, 15, 19},
      {"past the end", 500, 15, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.setText(text);
    view.showPlace(c.offset);
    EXPECT_EQ(view.getMarkedLine(), std::pair(c.start, c.end));
    // A field that becomes active drops the mark. showPlace first waits out two quiet frames
    // before it asks for the keyboard, so after this single frame the field is still inactive.
    draw();
    EXPECT_EQ(view.getMarkedLine(), std::pair(c.start, c.end)) << "the inactive text keeps it";
  }
  view.setText("<c/>");
  EXPECT_FALSE(view.getMarkedLine()) << "a new text drops the mark";

  view.setText(std::string(100001, 'a'));
  // Offset 5 lies inside the text, but showPlace returns before it sets a mark when the text is
  // above the editable size.
  view.showPlace(5);
  EXPECT_FALSE(view.getMarkedLine()) << "a text shown as its size has no lines";
}
