// The small dialogs in ImGui frames of the test's own, pressed where the UI
// item recorder saw their controls, as outside agents press them.
#include "editor/assetlibrary/LocalImportDialog.h"
#include "editor/dialogs/AddLevelDialog.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/DialogsTestFixture.h"
#include "editor/dialogs/ErrorDialog.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/MobileKeyboardTestFixture.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "utils/storage/DataPersist.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

TEST(ClearCacheFormat, sizesReadInKilobytesMegabytesAndGigabytes) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0.0 KB"},          {500, "0.5 KB"},       {1023, "1.0 KB"},          {1048576, "1.0 MB"},
      {1073741824, "1.00 GB"}, {1610612736, "1.50 GB"}, {~std::uint64_t{0}, "17179869184.00 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ClearCacheDialog::formatSize(bytes), text) << bytes;
}

TEST_F(DialogsTest, confirmShowsTwoButtonsUnlessBothAlternativeActionAndLabelAreGiven) {
  ConfirmDialog dialog("confirmDialog");
  const auto draw = [&] { dialog.draw(event); };
  struct Case {
    bool action;
    std::string label;
    int buttons;
  };
  for (const Case& c : {Case{true, "", 2}, Case{false, "Later", 2}, Case{true, "Later", 3}}) {
    dialog.show("Quit", "Save first?", [] {}, "Quit", c.action ? std::function<void()>([] {}) : nullptr, c.label);
    frames(draw, 2);
    EXPECT_EQ(drawnCount("Cancel") + drawnCount("Quit") + drawnCount("Later"), c.buttons) << c.label;
  }
}

TEST_F(DialogsTest, confirmButtonClosesThenRunsItsActionOnce) {
  ConfirmDialog dialog("confirmDialog");
  int confirmed = 0;
  bool openWhenRun = true;
  const auto draw = [&] { dialog.draw(event); };
  dialog.show("Delete", "Delete it?", [&] {
    ++confirmed;
    openWhenRun = dialog.isShowing() || ImGui::IsPopupOpen("Delete");
  }, "Delete");
  frames(draw, 2);
  click(draw, "Delete");
  frames(draw, 3);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(openWhenRun);
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(topModal(), nullptr);
}

TEST_F(DialogsTest, cancelAndEscapeRunNoAction) {
  ConfirmDialog dialog("confirmDialog");
  int actions = 0;
  const auto draw = [&] { dialog.draw(event); };
  for (bool escape : {false, true}) {
    dialog.show("Exit", "Exit now?", [&] { ++actions; }, "Exit", [&] { ++actions; }, "Save");
    frames(draw, 2);
    if (escape) {
      pressEscape(draw);
    } else {
      click(draw, "Cancel");
    }
    frames(draw, 2);
    EXPECT_FALSE(dialog.isShowing()) << escape;
    EXPECT_EQ(topModal(), nullptr) << escape;
  }
  EXPECT_EQ(actions, 0);
}

TEST_F(DialogsTest, escapeAndTheCloseButtonCloseEachDialogWithoutItsAction) {
  ErrorDialog error("errorDialog");
  AddLevelDialog addLevel("addLevelDialog");
  ClearCacheDialog clearCache("clearCacheDialog");
  int actions = 0;
  addLevel.setOnAddLevel([&] { ++actions; });
  clearCache.setOnClear([&](bool, bool) { ++actions; });
  struct Case {
    const char* popup;
    std::function<void()> show;
    std::function<void()> draw;
    std::function<bool()> showing;
  };
  const std::vector<Case> cases = {
      {"Error", [&] { error.show("failed"); }, [&] { error.draw(event); }, [&] { return error.isShowing(); }},
      {"Add Level", [&] { addLevel.show(); }, [&] { addLevel.draw(event); }, [&] { return addLevel.isShowing(); }},
      {"Clear Cache", [&] { clearCache.show(); }, [&] { clearCache.draw(event); },
       [&] { return clearCache.isShowing(); }},
  };
  for (const Case& c : cases) {
    for (const bool closeButton : {false, true}) {
      SCOPED_TRACE(std::string(c.popup) + (closeButton ? ", the close button" : ", Escape"));
      c.show();
      frames(c.draw, 2);
      ASSERT_EQ(topModalName(), c.popup);
      if (closeButton) {
        clickCloseButton(c.draw);
      } else {
        pressEscape(c.draw);
      }
      // A dialog that missed its closing would open its popup again.
      frames(c.draw, 3);
      EXPECT_FALSE(c.showing());
      EXPECT_EQ(topModal(), nullptr);
    }
  }
  EXPECT_EQ(actions, 0);
}

TEST_F(DialogsTest, aConfirmWithoutATitleStillOpens) {
  ConfirmDialog dialog("confirmDialog");
  int confirmed = 0;
  const auto draw = [&] { dialog.draw(event); };
  dialog.show("", "Sure?", [&] { ++confirmed; }, "Yes");
  frames(draw, 2);
  EXPECT_EQ(topModalName(), "Confirm");
  click(draw, "Yes");
  EXPECT_EQ(confirmed, 1);
}

TEST_F(DialogsTest, secondShowBeforeAFrameKeepsTheSecondTextsAndActions) {
  ConfirmDialog dialog("confirmDialog");
  std::vector<std::string> ran;
  const auto draw = [&] { dialog.draw(event); };
  // Messages unlike the buttons' labels: the recorder reads messages too.
  dialog.show("First", "The first question.", [&] { ran.push_back("first"); }, "One");
  dialog.show("Second", "The second question.", [&] { ran.push_back("second"); }, "Two");
  frames(draw, 2);
  EXPECT_EQ(topModalName(), "Second");
  EXPECT_FALSE(target("One").visible);
  click(draw, "Two");
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(DialogsTest, errorShownOverConfirmIsTopAndConfirmComesBackWhole) {
  ConfirmDialog confirm("confirmDialog");
  ErrorDialog error("errorDialog");
  int confirmed = 0;
  // The root's order: the error dialog is drawn before the confirm dialog.
  const auto draw = [&] {
    error.draw(event);
    confirm.draw(event);
  };
  confirm.show("Unpublish", "Take it down?", [&] { ++confirmed; }, "Unpublish");
  frames(draw, 2);
  ASSERT_EQ(topModalName(), "Unpublish");
  error.show("Network failed");
  for (int i = 0; i < 10; ++i) {
    frame(draw);
    EXPECT_EQ(topModalName(), "Error") << i;
    EXPECT_TRUE(confirm.isShowing()) << i;
  }
  EXPECT_EQ(confirmed, 0);
  click(draw, "Close");
  frames(draw, 2);
  EXPECT_FALSE(error.isShowing());
  EXPECT_EQ(topModalName(), "Unpublish");
  EXPECT_TRUE(target("Unpublish").visible);
  click(draw, "Unpublish");
  EXPECT_EQ(confirmed, 1);
}

TEST_F(DialogsTest, twoDialogsShownTogetherDoNotReopenEachOtherEveryFrame) {
  ErrorDialog error("errorDialog");
  AddLevelDialog addLevel("addLevelDialog");
  const auto draw = [&] {
    error.draw(event);
    addLevel.draw(event);
  };
  error.show("Save failed");
  addLevel.show();
  frames(draw, 2);
  for (int i = 0; i < 10; ++i) {
    frame(draw);
    ASSERT_EQ(topModalName(), "Add Level") << i;
    EXPECT_FALSE(topModal()->Appearing) << "opened again at frame " << i;
  }
  click(draw, "Cancel");
  frames(draw, 2);
  EXPECT_EQ(topModalName(), "Error");
  EXPECT_TRUE(error.isShowing());
}

TEST_F(DialogsTest, errorDialogIsFixedSizeAndCentredForTwoFrames) {
  ErrorDialog error("errorDialog");
  const auto draw = [&] { error.draw(event); };
  error.show("Import failed");
  frames(draw, 3);
  ImGuiWindow* window = topModal();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Size.x, 350.0f);
  EXPECT_EQ(window->Size.y, 100.0f);
  EXPECT_EQ(window->Pos.x, (1280.0f - 350.0f) / 2);
  EXPECT_EQ(window->Pos.y, (720.0f - 100.0f) / 2);
}

TEST_F(DialogsTest, aLongErrorIsWrappedAndTheDialogGrowsToShowAllOfIt) {
  ErrorDialog error("errorDialog");
  const auto draw = [&] { error.draw(event); };
  const std::string message =
      "Rename failed: Could not reach the service at http://127.0.0.1:40001/a/rather/long/path/of/the/service. "
      "Nothing was changed; try again once the service answers.";
  error.show(message);
  frames(draw, 3);
  ImGuiWindow* window = topModal();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Size.x, 350.0f);
  EXPECT_GT(window->Size.y, 100.0f);
  std::string expected = message;
  expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
  EXPECT_NE(drawnText(window).find(expected), std::string::npos) << drawnText(window);
}

TEST_F(DialogsTest, errorDialogOnAWideTouchScreenTakesTheFullHeight) {
  MobileContext mobile;
  ErrorDialog error("errorDialog");
  const auto draw = [&] { error.draw(event); };
  error.show("Import failed");
  frames(draw, 3);
  ASSERT_NE(topModal(), nullptr);
  EXPECT_EQ(topModal()->Size.x, 350.0f);
  EXPECT_EQ(topModal()->Size.y, 720.0f);
}

TEST_F(DialogsTest, clearIsDisabledUntilABoxIsTickedAndReopeningUnticks) {
  ClearCacheDialog dialog("clearCacheDialog");
  std::vector<std::pair<bool, bool>> choices;
  dialog.setOnClear([&](bool assets, bool saved) { choices.emplace_back(assets, saved); });
  const auto draw = [&] { dialog.draw(event); };
  dialog.show();
  frames(draw, 2);
  EXPECT_FALSE(target("Clear").enabled);
  click(draw, "Assets");
  click(draw, "Saved Data");
  EXPECT_TRUE(target("Clear").enabled);
  click(draw, "Cancel");
  EXPECT_TRUE(choices.empty());

  dialog.show();
  frames(draw, 2);
  EXPECT_FALSE(target("Assets").checked);
  EXPECT_FALSE(target("Saved Data").checked);
  EXPECT_FALSE(target("Clear").enabled);
  click(draw, "Assets");
  click(draw, "Clear");
  EXPECT_EQ(choices, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_FALSE(dialog.isShowing());
}

TEST_F(DialogsTest, codeBufferLeavesRoomToTypeAndNeverHoldsLessThan64KiB) {
  CodeEditorPopup popup("codeEditorPopup");
  popup.show("Code", std::string(70000, 'x'), nullptr);
  EXPECT_EQ(popup.bufferCapacity(), 74096u);
  popup.show("Code", "", nullptr);
  EXPECT_EQ(popup.bufferCapacity(), 65536u);
}

TEST_F(DialogsTest, aPasteLargerThanTheBufferIsSavedWhole) {
  CodeEditorPopup popup("codeEditorPopup");
  std::string saved;
  const auto draw = [&] { popup.draw(event); };
  popup.show("Code", "start;", [&](const std::string& code) { saved = code; });
  frames(draw, 2);
  std::string pasted(200 * 1024, 'a');
  for (std::size_t i = 80; i < pasted.size(); i += 81) pasted[i] = '\n';
  ImGui::SetClipboardText(pasted.c_str());
  const ImVec2 field = fieldCentre();
  frame(draw, field);
  frame(draw, field, true);
  frame(draw, field);
  // Ctrl+V, then its key let go.
  frame(draw, field, false, kV, true);
  frame(draw, field);
  click(draw, "Save");
  // The click below the text put the cursor at its end.
  EXPECT_EQ(saved.size(), pasted.size() + 6);
  EXPECT_TRUE(saved == "start;" + pasted);
}

// The editor on a touch screen: a headless engine in mobile mode whose
// on-screen keyboard types into the code editor, on the dialogs' frames.
class MobileCodeEditorTest : public MobileKeyboardTest, public DialogFrames {
 protected:
  void SetUp() override {
    MobileKeyboardTest::SetUp();
    tracker.arm();
  }
  void TearDown() override {
    tracker.armed = false;
    MobileKeyboardTest::TearDown();
  }
  // A finger put down on the control recorded under `label` (the
  // unlabelled field for "") and lifted.
  void tap(const std::function<void()>& draw, const std::string& label) {
    frame(draw);
    if (label.empty()) {
      const ImVec2 at = fieldCentre();
      ASSERT_GE(at.x, 0.0f) << "no field drawn";
      frame(draw, at);
      frame(draw, at, true);
      frame(draw, at);
      return;
    }
    click(draw, label);
  }

  ImGuiContextScope context{ImVec2(1280, 720)};
  Ogre::RenderTargetViewportEvent event{nullptr};
};

TEST_F(MobileCodeEditorTest, aPasteThroughTheOnScreenKeyboardLargerThanTheBufferIsSavedWhole) {
  CodeEditorPopup popup("codeEditorPopup");
  std::string saved;
  const auto draw = [&] { popup.draw(event); };
  popup.show("Code", "start;", [&](const std::string& code) { saved = code; });
  for (int i = 0; i < 3; ++i) frame(draw);
  ASSERT_NO_FATAL_FAILURE(tap(draw, ""));
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "CodeEditor");
  std::string pasted(200 * 1024, 'a');
  for (std::size_t i = 80; i < pasted.size(); i += 81) pasted[i] = '\n';
  clip.text = pasted;
  keyboard->pasteFromClipboard();
  keyboard->injectCharacterUTF8("!");
  EXPECT_GE(popup.bufferCapacity(), pasted.size() + 8);
  keyboard->injectEnter();
  ASSERT_NO_FATAL_FAILURE(tap(draw, "Save"));
  EXPECT_EQ(saved.size(), pasted.size() + 7);
  EXPECT_TRUE(saved == "start;" + pasted + "!");
}

TEST_F(DialogsTest, savingTextWithAZeroByteKeepsWhatPrecedesIt) {
  CodeEditorPopup popup("codeEditorPopup");
  std::string saved = "unset";
  const auto draw = [&] { popup.draw(event); };
  popup.show("Code", std::string("print(1)\0rest", 13), [&](const std::string& code) { saved = code; });
  frames(draw, 2);
  click(draw, "Save");
  EXPECT_EQ(saved, "print(1)");
}

TEST_F(DialogsTest, anAppliedGameDocumentClosesTheCodeEditorWithoutSaving) {
  CodeEditorPopup popup("codeEditorPopup");
  int saves = 0;
  const auto draw = [&] { popup.draw(event); };
  popup.show("Code", "x = 1", [&](const std::string&) { ++saves; });
  frames(draw, 2);
  ASSERT_TRUE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied));
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_FALSE(popup.isShowing());
  frame(draw);
  EXPECT_FALSE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied));
  EXPECT_EQ(topModal(), nullptr) << "no modal is left behind";
  EXPECT_EQ(saves, 0);
}

TEST_F(DialogsTest, aFailureInsideTheOpenPopupIsLoggedAndLaterFramesDrawNormally) {
  ImGui::SetAllocatorFunctions(refusingAlloc, plainFree);
  ConfirmDialog dialog("confirmDialog");
  const auto draw = [&] {
    refuseLarge = true;
    dialog.draw(event);
    refuseLarge = false;
  };
  dialog.show("Long", "short", [] {}, "OK");
  frames(draw, 2);
  // A message this long makes the popup's draw list grow past the limit.
  std::string longMessage;
  for (int i = 0; i < 20000; ++i) longMessage += "word ";
  dialog.show("Long", longMessage, [] {}, "OK");
  frame(draw);
  ImGui::SetAllocatorFunctions([](std::size_t size, void*) { return std::malloc(size); }, plainFree);
  EXPECT_TRUE(log.recorder().contains("Error in ConfirmDialog::draw: refused"));
  dialog.show("Long", "short again", [] {}, "OK");
  frames(draw, 2);
  EXPECT_EQ(topModalName(), "Long");
  EXPECT_TRUE(target("OK").visible);
}

// The import dialog with a fake chooser that delivers `next`.
class ImportDialogTest : public DialogsTest {
 protected:
  LocalImportConfig config() {
    LocalImportConfig made;
    made.title = "Import local Model";
    made.popupId = "ModelLocalImportModal";
    made.primaryLabel = "Model";
    made.primaryButtonLabel = "Choose Model";
    made.pickPrimary = [this](const LocalImportConfig::Receiver& receive) { receive(nextPrimary); };
    made.hasSecondary = true;
    made.secondaryLabel = "Image";
    made.secondaryButtonLabel = "Choose Image";
    made.pickSecondary = [this](const LocalImportConfig::Receiver& receive) { receive(nextSecondary); };
    made.preferenceKey = "modelImportSymlink";
    made.onConfirm = [this](const FileData& file) { confirmed.push_back(file); };
    made.onCancel = [this] { ++cancels; };
    return made;
  }
  static FileData file(std::string name, std::string path, std::vector<std::uint8_t> data = {}) {
    FileData made;
    made.name = std::move(name);
    made.path = std::move(path);
    made.data = std::move(data);
    return made;
  }

  LocalImportDialog dialog;
  FileData nextPrimary;
  FileData nextSecondary;
  std::vector<FileData> confirmed;
  int cancels = 0;
  std::function<void()> draw = [this] { dialog.draw(); };
};

TEST_F(ImportDialogTest, importWaitsForAPrimaryFileWithANameAndAPathOrBytes) {
  dialog.show(config());
  frames(draw, 2);
  EXPECT_FALSE(target("Import").enabled);
  nextSecondary = file("thumb.png", "/tmp/thumb.png");
  click(draw, "Choose Image");
  EXPECT_FALSE(target("Import").enabled) << "a secondary file alone";
  nextPrimary = file("ship.obj", "");
  click(draw, "Choose Model");
  EXPECT_FALSE(target("Import").enabled) << "a name without path or bytes";
  nextPrimary = file("ship.obj", "", {'o', ' '});
  click(draw, "Choose Model");
  EXPECT_TRUE(target("Import").enabled) << "bytes";
  nextPrimary = file("", "");
  click(draw, "Choose Model");
  EXPECT_TRUE(target("Import").enabled) << "a cancelled chooser keeps the choice";
}

TEST_F(ImportDialogTest, importHandsTheSecondaryFileOnlyAsTheThumbnailPath) {
  dialog.show(config());
  frames(draw, 2);
  nextPrimary = file("ship.obj", "/models/ship.obj");
  nextSecondary = file("ship.png", "/models/ship.png", {1, 2, 3});
  click(draw, "Choose Model");
  click(draw, "Choose Image");
  click(draw, "Import");
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].name, "ship.obj");
  EXPECT_EQ(confirmed[0].path, "/models/ship.obj");
  EXPECT_TRUE(confirmed[0].data.empty());
  EXPECT_EQ(confirmed[0].thumbnailPath, "/models/ship.png");
  EXPECT_FALSE(confirmed[0].link);
  EXPECT_EQ(cancels, 0);
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
}

TEST_F(ImportDialogTest, cancelEscapeAndTheCloseButtonEachCancelOnce) {
  const struct {
    const char* way;
    std::function<void()> close;
  } ways[] = {{"Cancel", [this] { click(draw, "Cancel"); }},
              {"Escape", [this] { pressEscape(draw); }},
              {"the close button", [this] { clickCloseButton(draw); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    cancels = 0;
    dialog.show(config());
    frames(draw, 2);
    way.close();
    frames(draw, 3);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_FALSE(dialog.isShowing());
    EXPECT_EQ(topModal(), nullptr);
  }
}

TEST_F(ImportDialogTest, clickingTheActiveChoiceStoresItAgain) {
  dialog.show(config());
  frames(draw, 2);
  click(draw, "Symbolic link");
  std::string stored;
  ASSERT_TRUE(DataPersist::LoadPersistText("modelImportSymlink", stored));
  EXPECT_EQ(stored, "1");
  ASSERT_TRUE(DataPersist::DeletePersistData("modelImportSymlink"));
  click(draw, "Symbolic link");
  ASSERT_TRUE(DataPersist::LoadPersistText("modelImportSymlink", stored));
  EXPECT_EQ(stored, "1");
  click(draw, "Copy to assets dir");
  ASSERT_TRUE(DataPersist::DeletePersistData("modelImportSymlink"));
  click(draw, "Copy to assets dir");
  ASSERT_TRUE(DataPersist::LoadPersistText("modelImportSymlink", stored));
  EXPECT_EQ(stored, "0");
}

TEST_F(ImportDialogTest, theRememberedChoiceIsReadAtEachOpening) {
  ASSERT_TRUE(DataPersist::SavePersistText("modelImportSymlink", "1"));
  dialog.show(config());
  EXPECT_TRUE(dialog.getUseSymlink());
  ASSERT_TRUE(DataPersist::SavePersistText("modelImportSymlink", "yes"));
  dialog.show(config());
  EXPECT_FALSE(dialog.getUseSymlink());
}

TEST_F(ImportDialogTest, aDialogDisplacedByAnotherModalRunsNoCancelAndComesBack) {
  ErrorDialog error("errorDialog");
  const auto both = [&] {
    dialog.draw();
    error.draw(event);
  };
  dialog.show(config());
  frames(both, 2);
  nextPrimary = file("ship.obj", "/models/ship.obj");
  click(both, "Choose Model");
  error.show("Upload failed");
  frames(both, 10);
  EXPECT_EQ(topModalName(), "Error");
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(dialog.isShowing());
  click(both, "Close");
  frames(both, 2);
  EXPECT_EQ(topModalName(), "Import local Model###ModelLocalImportModal");
  EXPECT_TRUE(target("Import").enabled) << "the chosen file is kept";
  EXPECT_EQ(cancels, 0);
}

}  // namespace
