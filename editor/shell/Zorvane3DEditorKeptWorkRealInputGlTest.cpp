// What the editor says of kept work is what it kept, on screens of 1280 x
// 720 and 1920 x 1080 under real X input, its texts read through the UI
// item recorder: with a home that is a plain file or read-only, Save and
// File > Exit say that nothing could be written, where and why; with only
// the documents folder read-only, Save says why it failed and Exit names
// the auto-save that keeps the work; with a working home, the work that
// Exit promised comes back through Recover Last Auto Save after a restart;
// with a home on a full disk, Exit and Close name the older auto-save that
// still keeps the work and its time, and a failed Save As leaves no folder.
#include "editor/shell/EditorOnScreenFixture.h"

#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "testing/FullDisk.h"
#include "testing/WithoutFileOverride.h"
#include "utils/storage/TimeUtils.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

class KeptWorkGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  // The user's work: the box renamed, which the block tree shows.
  void edit() {
    pugi::xml_node box = element("box");
    ASSERT_TRUE(box);
    editor->store().setAttribute(box, "name", "keptBox");
    editor->store().flushHistory();
    ASSERT_TRUE(editor->isProjectDirty());
  }
  // Clicked with the real mouse, once it rests where it is drawn.
  void realClick(const std::string& label, bool nearestTop = true) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, nearestTop, centre)) << label;
    userClickAt(centre);
  }
  // The recorded item drawn last frame whose label begins with `start`.
  std::optional<ZrvImguiUiTracker::ItemRecord> drawnItem(const std::string& start) {
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.label.rfind(start, 0) == 0) return record;
    }
    return std::nullopt;
  }
  // The text the recorder read, once an item beginning with `start` is drawn.
  std::string textBeginning(const std::string& start) {
    std::optional<ZrvImguiUiTracker::ItemRecord> found;
    EXPECT_TRUE(framesUntil([&] { return (found = drawnItem(start)).has_value(); })) << start;
    return found ? found->label : std::string();
  }
  // File > Save Project of the untitled game: Save As, Local, "Demo", Save.
  std::string saveSays() {
    realClick("File");
    realClick("Save Project");
    EXPECT_TRUE(framesUntil([this] { return editor->allUI->saveProjectDialog->isShowing(); }));
    realClick("Local");
    // The dialog's one field, beside its "Local" choice.
    std::optional<ImVec2> field;
    EXPECT_TRUE(framesUntil([&] {
      const std::optional<ZrvImguiUiTracker::ItemRecord> local = drawnItem("Local");
      for (const auto& record : tracker.getRecords()) {
        if (local && record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == local->windowId &&
            (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
          field = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
        }
      }
      return field.has_value();
    })) << "no name field";
    if (field) userClickAt(*field);
    x.type("Demo");
    EXPECT_TRUE(framesUntil([this] { return inputTaken() && editor->allUI->saveProjectDialog->getName() == "Demo"; }));
    realClick("Save");
    const std::string said = textBeginning("Local save failed");
    realClick("Cancel");
    EXPECT_TRUE(framesUntil([this] { return !editor->allUI->saveProjectDialog->isShowing(); }));
    return said;
  }
  // File > Exit: the question, as the recorder read it.
  std::string exitAsks() {
    realClick("File");
    realClick("Exit");
    EXPECT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); }));
    return textBeginning("You have unsaved changes");
  }
  void answerExit(const std::string& label) {
    realClick(label);
    EXPECT_TRUE(framesUntil([this] { return !editor->allUI->confirmDialog->isShowing(); })) << label;
  }

  TempDir folders;
  std::optional<ScopedEnv> userHome;
  std::optional<ScopedEnv> dataHome;
  std::optional<ScopedEnv> documents;
};

// The user's folders before the editor starts.
class PlainFileHomeGlTest : public KeptWorkGlTest {
 protected:
  void beforeStart() override {
    std::ofstream(home()) << "a file where the home folder should be";
    userHome.emplace("HOME", home().string());
    dataHome.emplace("XDG_DATA_HOME", std::nullopt);
    documents.emplace("XDG_DOCUMENTS_DIR", std::nullopt);
  }
  fs::path home() const { return folders / "home"; }
};

// A home the user may not write to, the documents and data folders below
// it; and a home with only its documents folder read-only. Root writes
// anywhere: the editor's thread goes without that right.
class ReadOnlyGlTest : public KeptWorkGlTest {
 protected:
  void beforeStart() override {
    fs::create_directories(home());
    if (documentsOnly()) fs::create_directories(home() / "Documents");
    fs::permissions(documentsOnly() ? home() / "Documents" : home(), fs::perms::owner_read | fs::perms::owner_exec);
    userHome.emplace("HOME", home().string());
    dataHome.emplace("XDG_DATA_HOME", std::nullopt);
    documents.emplace("XDG_DOCUMENTS_DIR", std::nullopt);
    asAUser.emplace();
  }
  void TearDown() override {
    KeptWorkGlTest::TearDown();
    asAUser.reset();
    fs::permissions(documentsOnly() ? home() / "Documents" : home(), fs::perms::owner_all);
  }
  virtual bool documentsOnly() const { return false; }
  fs::path home() const { return folders / "home"; }

  std::optional<WithoutFileOverride> asAUser;
};

class ReadOnlyDocumentsGlTest : public ReadOnlyGlTest {
 protected:
  bool documentsOnly() const override { return true; }
};

class WorkingHomeGlTest : public KeptWorkGlTest {};

// A home on a small disk of its own, which the test fills once the editor
// has auto-saved the user's first edit.
class FullHomeGlTest : public KeptWorkGlTest {
 protected:
  void beforeStart() override {
    fs::create_directories(home());
    disk.emplace(home());
    if (!disk->mounted()) {
      std::cout << disk->refusal() << ": a file size limit stands in for the full disk\n";
    }
    userHome.emplace("HOME", home().string());
    dataHome.emplace("XDG_DATA_HOME", std::nullopt);
    documents.emplace("XDG_DOCUMENTS_DIR", std::nullopt);
  }
  fs::path home() const { return folders / "home"; }
  fs::path autoSaves() const {
    return home() / ".local" / "share" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave";
  }
  // The auto-save of the first edit, and its time as the questions say it.
  std::string editAndKeep() {
    edit();
    const std::optional<ZrvSourceFiles::AutoSaveSnapshot> kept = editor->store().loadAutoBackup();
    EXPECT_TRUE(kept && kept->xml.find("keptBox") != std::string::npos) << "the first edit is auto-saved";
    EXPECT_TRUE(disk->fill()) << "the disk is full";
    keptAt = kept ? kept->timestamp : 0;
    return kept ? TimeUtils::formatLocalClock(keptAt, ZrvSourceFiles::nowUnixSeconds()) : std::string();
  }
  std::string cannotWrite() const { return "cannot write " + (autoSaves() / "xml").string() + ": " + disk->reason(); }
  bool dialogShowing() { return editor->allUI->confirmDialog->isShowing(); }
  // The question as the recorder read it (its first bytes: it keeps no
  // more of a label) and whole, as the dialog holds it.
  void expectAsked(const std::string& read, const std::string& expected) {
    EXPECT_EQ(read, expected.substr(0, ZrvImguiUiTracker::kMaxLabelBytes));
    EXPECT_EQ(editor->allUI->confirmDialog->getMessage(), expected);
  }

  std::optional<FullDisk> disk;
  std::int64_t keptAt = 0;
};

}  // namespace

TEST_P(PlainFileHomeGlTest, saveAndExitSayTheWorkCannotBeKeptAndWhy) {
  edit();
  const std::string documentsFolder = (home() / "Documents" / "Zorvane3D").string();
  EXPECT_EQ(saveSays(), "Local save failed: cannot write " + documentsFolder + ": Not a directory");
  const std::string dataFolder = (home() / ".local" / "share" / "Temp" / "Zorvane3D").string();
  EXPECT_EQ(exitAsks(),
            "You have unsaved changes that will be lost.\n\nThey cannot be kept for recovery: cannot write " +
                dataFolder + ": Not a directory.\n\nExit anyway?");
  answerExit("Cancel");
  EXPECT_TRUE(editor->isProjectDirty()) << "the work stays open";
}

TEST_P(ReadOnlyGlTest, saveAndExitSayTheWorkCannotBeKeptAndWhy) {
  edit();
  EXPECT_EQ(saveSays(),
            "Local save failed: cannot write " + (home() / "Documents" / "Zorvane3D").string() + ": Permission denied");
  EXPECT_EQ(exitAsks(), "You have unsaved changes that will be lost.\n\nThey cannot be kept for recovery: cannot write " +
                            (home() / ".local" / "share" / "Temp" / "Zorvane3D").string() +
                            ": Permission denied.\n\nExit anyway?");
  answerExit("Cancel");
  EXPECT_FALSE(fs::exists(home() / ".local"));
}

TEST_P(ReadOnlyDocumentsGlTest, saveSaysWhyItFailedAndExitNamesTheAutoSaveThatKeepsTheWork) {
  edit();
  EXPECT_EQ(saveSays(),
            "Local save failed: cannot write " + (home() / "Documents" / "Zorvane3D").string() + ": Permission denied");
  const fs::path kept = home() / ".local" / "share" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave";
  EXPECT_EQ(exitAsks(), "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you "
                        "open the editor (the auto-save is kept in " +
                            kept.string() + ").");
  answerExit("Cancel");
  EXPECT_TRUE(fs::exists(kept / "xml"));
}

// Exit promises the work back; after a restart, Recover Last Auto Save
// brings it back, in the document and in the block tree.
TEST_P(WorkingHomeGlTest, theWorkExitPromisesComesBackThroughRecoverLastAutoSave) {
  edit();
  const fs::path kept = home / "data" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave";
  EXPECT_EQ(exitAsks(), "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time you "
                        "open the editor (the auto-save is kept in " +
                            kept.string() + ").");
  answerExit("Exit");
  ASSERT_TRUE(fs::exists(kept / "xml")) << "the auto-save the question named";

  restart();
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->recoverFromCrashDialog->isShowing(); }))
      << "the start-up offers the work back";
  realClick("Don't load");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->recoverFromCrashDialog->isShowing(); }));
  EXPECT_EQ(element("keptBox"), pugi::xml_node()) << "declined: the start-up game is open";
  realClick("File");
  ImVec2 centre;
  ASSERT_TRUE(findSettledLabel("Recover Last Auto Save", true, centre));
  const std::optional<ZrvImguiUiTracker::ItemRecord> row = drawnItem("Recover Last Auto Save");
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->enabled) << "Recover Last Auto Save is enabled";
  userClickAt(centre);
  ASSERT_TRUE(framesUntil([this] { return element("keptBox") != pugi::xml_node(); })) << "the work is back";
  EXPECT_TRUE(framesUntil([this] {
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.label.find("keptBox") != std::string::npos) {
        return true;
      }
    }
    return false;
  })) << "the block tree shows the recovered box";
  EXPECT_TRUE(editor->isProjectDirty()) << "recovered work is not saved work";
}

// The disk fills after the first edit was auto-saved: Exit names that
// auto-save and its time, first holding all the work, then, after another
// edit, all but the changes since. After a restart with room again, Recover
// Last Auto Save brings the first edit back.
TEST_P(FullHomeGlTest, exitNamesTheOlderAutoSaveThatKeepsTheWorkAndRecoverBringsItBack) {
  const std::string when = editAndKeep();
  ASSERT_FALSE(when.empty());
  const std::string folder = autoSaves().string();
  expectAsked(exitAsks(), "You have unsaved changes.\n\nExit anyway? You'll be able to recover them the next time "
                          "you open the editor (the auto-save of " +
                              when + " holds them, kept in " + folder + "). A newer auto-save cannot be written (" +
                              cannotWrite() + ").");
  answerExit("Cancel");

  pugi::xml_node box = element("keptBox");
  ASSERT_TRUE(box);
  editor->store().setAttribute(box, "name", "lostBox");
  editor->store().flushHistory();
  expectAsked(exitAsks(), "You have unsaved changes.\n\nThe changes made since the auto-save of " + when +
                              " will be lost: they cannot be kept for recovery: " + cannotWrite() +
                              ".\n\nExit anyway? You'll be able to recover the auto-save of " + when +
                              " the next time you open the editor (it is kept in " + folder + ").");
  answerExit("Exit");
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> older = editor->store().loadAutoBackup();
  ASSERT_TRUE(older) << "the older auto-save stands whole";
  EXPECT_NE(older->xml.find("keptBox"), std::string::npos);
  EXPECT_EQ(older->timestamp, keptAt) << "its record still tells its own time";

  disk->freeUp();
  restart();
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->recoverFromCrashDialog->isShowing(); }))
      << "the start-up offers the work back";
  realClick("Don't load");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->recoverFromCrashDialog->isShowing(); }));
  realClick("File");
  realClick("Recover Last Auto Save");
  ASSERT_TRUE(framesUntil([this] { return element("keptBox") != pugi::xml_node(); })) << "the first edit is back";
  EXPECT_EQ(element("lostBox"), pugi::xml_node()) << "the edit made after the disk filled was not kept";
  EXPECT_TRUE(editor->isProjectDirty());
}

// On the full disk, Save As fails and leaves no project folder behind; Close
// says its Don't Save sets the older auto-save aside, and does so, which
// Recover Last Auto Save then brings back.
TEST_P(FullHomeGlTest, aFailedSaveAsLeavesNoFolderAndDontSaveSetsTheOlderAutoSaveAside) {
  const std::string when = editAndKeep();
  const fs::path projects = home() / "Documents" / "Zorvane3D" / "Projects";
  EXPECT_EQ(saveSays(), "Local save failed: cannot write " + (projects / "Demo" / "src.xml").string() + ": " +
                            disk->reason());
  EXPECT_FALSE(fs::exists(projects / "Demo")) << "no empty project folder";
  EXPECT_TRUE(editor->isProjectDirty());

  realClick("File");
  realClick("Close");
  ASSERT_TRUE(framesUntil([this] { return dialogShowing(); }));
  expectAsked(textBeginning("You have unsaved changes in"),
            "You have unsaved changes in \"Untitled\".\nSave before closing?\n\nDon't Save sets them aside: File > "
            "Recover Last Auto Save brings them back (the auto-save of " +
                when + " holds them, kept in " + autoSaves().string() + "). A newer auto-save cannot be written (" +
                cannotWrite() + ").");
  realClick("Don't Save");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->projectTemplateDialog->isShowing(); }));
  realClick("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->projectTemplateDialog->isShowing(); }));
  EXPECT_EQ(element("keptBox"), pugi::xml_node()) << "the project was closed";
  realClick("File");
  realClick("Recover Last Auto Save");
  EXPECT_TRUE(framesUntil([this] { return element("keptBox") != pugi::xml_node(); })) << "set aside on the full disk";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlainFileHomeGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, ReadOnlyGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, ReadOnlyDocumentsGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, WorkingHomeGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, FullHomeGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
