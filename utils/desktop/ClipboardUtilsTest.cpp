/*
 * Runs ClipboardUtils against a mocked back end and, where a paste should type something, a Dear
 * ImGui context of the test's own. The typed text is read from the context's input queue, so no
 * frame has to be drawn. clipboardContent is static and outlives a test, so the test that expects
 * it unchanged sets it first.
 */
#include "utils/desktop/ClipboardUtils.h"

#include "utils/desktop/IClip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <imgui.h>

using namespace Zorvane3D;
using ::testing::_;
using ::testing::SetArgReferee;

namespace {

class FakeClip : public IClip {
 public:
  MOCK_METHOD(void, getText, (std::string&), (const, override));
  MOCK_METHOD(void, setText, (const std::string&), (override));
};

// The text Dear ImGui received as typed characters.
std::u16string typedCharacters() {
  const ImGuiIO& io = ImGui::GetIO();
  return std::u16string(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
}

class ImGuiContextScope {
 public:
  // CreateContext makes the new context current when there is none, and destroying it leaves none
  // current, so tests do not see each other's input.
  ImGuiContextScope() : context(ImGui::CreateContext()) {}
  ~ImGuiContextScope() { ImGui::DestroyContext(context); }

 private:
  ImGuiContext* context;
};

}  // namespace

TEST(ClipboardUtils, withoutABackendEverythingIsHarmless) {
  ClipboardUtils clipboard(nullptr);
  clipboard.setClipboard("lost");
  EXPECT_EQ(clipboard.getClipboard(), "");
  int calls = 0;
  clipboard.readClipboardAsync([&](const std::string& text) {
    ++calls;
    EXPECT_EQ(text, "");
  });
  EXPECT_EQ(calls, 1);
  ImGuiContextScope imgui;
  clipboard.handleDesktopPaste();
  EXPECT_TRUE(typedCharacters().empty());
}

TEST(ClipboardUtils, readsAndWritesThroughTheBackend) {
  FakeClip clip;
  ClipboardUtils clipboard(&clip);
  EXPECT_CALL(clip, setText("copied"));
  // The first reply serves getClipboard, the second readClipboardAsync; a third read would fail
  // the test.
  EXPECT_CALL(clip, getText(_)).WillOnce(SetArgReferee<0>("pasted")).WillOnce(SetArgReferee<0>(""));
  clipboard.setClipboard("copied");
  EXPECT_EQ(clipboard.getClipboard(), "pasted");

  std::vector<std::string> delivered;
  clipboard.readClipboardAsync([&](const std::string& text) { delivered.push_back(text); });
  EXPECT_EQ(delivered, std::vector<std::string>{""}) << "called once, before returning, also when empty";
}

TEST(ClipboardUtils, readWithoutACallbackLeavesTheClipboardAlone) {
  FakeClip clip;
  ClipboardUtils clipboard(&clip);
  EXPECT_CALL(clip, getText(_)).Times(0);
  clipboard.readClipboardAsync({});
}

TEST(ClipboardUtils, pasteTypesTheTextUnchangedIntoDearImGui) {
  FakeClip clip;
  ClipboardUtils clipboard(&clip);
  const std::string text = "h\xc3\xa9llo \xe2\x9c\x93";  // "héllo ✓"
  EXPECT_CALL(clip, getText(_)).WillOnce(SetArgReferee<0>(text));
  ImGuiContextScope imgui;
  clipboard.handleDesktopPaste();
  // The 10 UTF-8 bytes arrive as 7 characters: c3 a9 is decoded to U+00E9 and e2 9c 93 to U+2713.
  EXPECT_EQ(typedCharacters(), u"h\u00e9llo \u2713");
  EXPECT_STREQ(ImGui::GetClipboardText(), text.c_str());
  EXPECT_EQ(ClipboardUtils::clipboardContent, text);
}

TEST(ClipboardUtils, pasteOfNothingOrWithoutDearImGuiDoesNothing) {
  FakeClip clip;
  ClipboardUtils clipboard(&clip);
  ClipboardUtils::clipboardContent = "earlier";
  // The first reply goes to the paste of nothing, the second to the paste without a context, since
  // the back end is read before the context is checked.
  EXPECT_CALL(clip, getText(_)).WillOnce(SetArgReferee<0>("")).WillOnce(SetArgReferee<0>("text"));
  {
    ImGuiContextScope imgui;
    clipboard.handleDesktopPaste();
    EXPECT_TRUE(typedCharacters().empty());
  }
  // The scope above destroyed its context, so the next paste has text but nowhere to type it.
  ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
  clipboard.handleDesktopPaste();
  EXPECT_EQ(ClipboardUtils::clipboardContent, "earlier");
}
