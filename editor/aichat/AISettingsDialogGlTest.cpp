// The AI settings as the user meets them: keys saved and rejected, the
// priority list, Clear, the key buffers after closing, and a catalogue entry
// of the wrong type.
#include "editor/aichat/AiChatTestFixture.h"

#include "editor/chrome/ToastNotification.h"
#include "engine/engineui/RecordedWidgets.h"

#include <imgui_internal.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

class AISettingsDialogGlTest : public AiChatGlTest {
 protected:
  void SetUp() override {
    AiChatGlTest::SetUp();
    if (HasFatalFailure()) return;
    signIn();
    service.replyToBody("POST", "/api/ai.php", "action=aiSetKey&provider=beta&api_key=bad",
                        StubReply::text(200, R"({"success":false,"error":"invalid_key"})"));
    service.replyToBody("POST", "/api/ai.php", "action=aiSetKey&provider=beta&api_key=good",
                        StubReply::text(200, R"({"success":true,"ai_token":"ref-beta"})"));
  }
  // Beta first: its tab is the one shown.
  Json catalogue() const override {
    return Json::array(
        {{{"id", "beta"}, {"label", "Beta"}}, providerEntry("alpha", {"a1"}), {{"id", "bad"}, {"label", 5}}});
  }
  // As the user opens it, once no agent's input is in its last frames (an
  // agent's open is refused).
  void open() {
    ASSERT_TRUE(framesUntil([this] { return editor->syntheticInputFrames == 0; }));
    editor->showAISettings();
    ASSERT_TRUE(framesUntil([this] { return drawn("Save"); }));
  }
  bool drawn(const std::string& label) {
    const auto& records = tracker.getRecords();
    return std::any_of(records.begin(), records.end(), [&](const auto& record) {
      return record.label == label && record.lastSeenFrame == ImGui::GetFrameCount();
    });
  }
  // Puts `key` in Beta's key buffer. The field lets go of the keyboard
  // first: one that has it keeps its own text over its buffer's.
  void typeKey(const std::string& key) {
    ImGui::ClearActiveID();
    AISettingsDialog::KeyBuffer& buffer = settings().keyBuffer("beta");
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::copy(key.begin(), key.end(), buffer.begin());
  }
  static bool allZero(const AISettingsDialog& dialog) {
    for (const auto& [id, buffer] : dialog.getKeyBuffers()) {
      if (std::any_of(buffer.begin(), buffer.end(), [](char c) { return c != '\0'; })) return false;
    }
    return true;
  }
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
};

TEST_F(AISettingsDialogGlTest, aRejectedKeyStaysAndASavedOneToastsAndJoinsThePriorityOnce) {
  open();
  typeKey("bad-key");
  clickLabel("Save");
  ASSERT_TRUE(framesUntil([this] { return settings().getKeyStatus("beta").rfind("That key", 0) == 0; }));
  EXPECT_EQ(settings().getKeyStatus("beta"), "That key was rejected. Check that you pasted it correctly and try again.");
  EXPECT_STREQ(settings().keyBuffer("beta").data(), "bad-key") << "the key stays to be corrected";
  EXPECT_FALSE(ai().hasKey("beta"));

  for (int round = 0; round < 2; ++round) {
    typeKey("good-key");
    clickLabel("Save");
    ASSERT_TRUE(framesUntil([this] { return settings().keyBuffer("beta")[0] == '\0'; })) << round;
    EXPECT_TRUE(ai().hasKey("beta"));
    EXPECT_EQ(toast(), "Beta API key has been set.");
    EXPECT_EQ(ai().loadPrefs().priority, (std::vector<std::string>{"alpha", "beta"})) << "appended once";
    EXPECT_TRUE(allZero(settings()));
  }
}

// The shown provider's key field has the keyboard once the providers are
// in: a key typed then, and Enter, save it.
TEST_F(AISettingsDialogGlTest, aKeyTypedAsTheDialogOpensAndEnterSaveIt) {
  open();
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "no field took the keyboard";
  std::string error;
  ASSERT_TRUE(editor->queueSyntheticText("good-key", false, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  ASSERT_TRUE(editor->queueSyntheticKeys({"Enter"}, 0.05f, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return ai().hasKey("beta"); })) << settings().getKeyStatus("beta");
  EXPECT_EQ(toast(), "Beta API key has been set.");
  EXPECT_TRUE(allZero(settings()));
}

TEST_F(AISettingsDialogGlTest, clearingTheChosenProviderReturnsToAutomatic) {
  AiPrefs prefs = ai().loadPrefs();
  prefs.automatic = false;
  prefs.provider = "alpha";
  prefs.model = "a1";
  ai().savePrefs(prefs);
  open();
  clickLabel("alpha  [set]");
  clickLabel("Clear");
  ASSERT_TRUE(framesUntil([this] { return !ai().hasKey("alpha"); }));
  const AiPrefs after = ai().loadPrefs();
  EXPECT_TRUE(after.automatic);
  EXPECT_TRUE(after.provider.empty());
  EXPECT_TRUE(after.model.empty());
  EXPECT_TRUE(after.priority.empty());
  EXPECT_EQ(settings().getKeyStatus("alpha"), "Key removed from this device.");
}

TEST_F(AISettingsDialogGlTest, closeAndEscapeLeaveEveryKeyBufferZero) {
  for (const bool viaEscape : {false, true}) {
    open();
    typeKey("secret-typed-key");
    if (viaEscape) {
      std::string error;
      ASSERT_TRUE(editor->queueSyntheticKeys({"Esc"}, 0.05f, error)) << error;
      ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
    } else {
      clickLabel("Close");
    }
    ASSERT_TRUE(framesUntil([this] { return !settings().isShowing(); })) << viaEscape;
    EXPECT_TRUE(framesUntil([this] { return allZero(settings()); })) << viaEscape;
  }
}

TEST_F(AISettingsDialogGlTest, anEntryOfTheWrongTypeIsSkippedWithOneLogLine) {
  open();
  frames(10);
  EXPECT_EQ(logged("Skipped provider entry"), 1u);
  EXPECT_EQ(logged("Error in AISettingsDialog::draw"), 0u);
  EXPECT_TRUE(drawn("Beta"));
  EXPECT_TRUE(drawn("alpha  [set]")) << "an entry without label shows its id";
}
