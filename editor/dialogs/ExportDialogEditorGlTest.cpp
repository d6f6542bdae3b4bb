// The export dialog inside the whole editor: Export pressed by an agent's
// synthetic input is refused by the editor's guard, the user's own click
// goes ahead; the user's real mouse exports a game that lacks a picture and
// opens a folder the desktop cannot open.
#include "editor/dialogs/ExportDialog.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "testing/CraftedZip.h"
#include "testing/DialogProgramStandIn.h"
#include "testing/XTestInput.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// The same button is pressed twice, once through clickLabel as the agent and once through
// userClickLabel as the user. The status text tells them apart: it stays empty after the first
// press and holds the login sentence after the second.
TEST_F(EditorChromeGlTest, anExportClickOfAnAgentStartsNothingWhileTheUsersStartsTheExport) {
  ExportDialog& dialog = *editor->allUI->exportDialog;
  dialog.show(ExportService::Platform::web);
  // With no local web export offered the run takes the cloud path, which ends at once with the
  // login sentence, so the test needs neither a template nor a packaging run.
  dialog.webLocalAvailable = [] { return false; };
  std::strcpy(dialog.appName, "Demo");
  // The popup appears some frames after show, so the click has to wait until the recorder has seen
  // a visible Export button to aim at.
  ASSERT_TRUE(framesUntil([&] { return tracker.findTarget("Export", 0, false, false).visible; }));
  frames(2);

  clickLabel("Export");
  // The wait is on the log line because a refused click leaves nothing in the dialog to wait for.
  EXPECT_TRUE(framesUntil([this] { return logged("Blocked agent-driven UI action: export the project") > 0; }));
  EXPECT_TRUE(dialog.statusText.empty());
  EXPECT_FALSE(dialog.finished);
  // One click must give one refusal line. A guard asked again on later frames would raise the
  // count.
  EXPECT_EQ(logged("Blocked agent-driven UI action: export the project"), 1u);

  userClickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return dialog.finished; })) << "the user's Export";
  EXPECT_EQ(dialog.statusText, "Please log in to export your game.");
  EXPECT_TRUE(dialog.finished);
}

namespace {

// The cube and the image both name halves.png, yet the status checked below lists it once.
constexpr const char* kLostPictureGame =
    R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box" texture="local:halves.png"/>)"
    R"(<Image name="wall" picture="local:halves.png"/></Level></Quillmoor3D>)";

// The user's own mouse on the X server, at two screen sizes.
class ExportDialogRealInputGlTest : public EditorChromeGlTest,
                                    public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  int windowWidth() const override { return GetParam().first; }
  int windowHeight() const override { return GetParam().second; }
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure is tested
    // here before editor is used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.open()) << "no XTest on the display";
    ASSERT_TRUE(x.target(editor->getPrimaryNativeWindow())) << "no X window";
  }
  // Moves there, presses and releases in one burst, once the item rests.
  void burstClickLabel(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(label, true, centre)) << label;
    x.clickAt(static_cast<int>(centre.x), static_cast<int>(centre.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }

  // Members of the base class are built before these, so home already has its path when cacheEnv
  // reads it.
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  XTestInput x;
};

TEST_P(ExportDialogRealInputGlTest, theUsersExportWithoutAPictureNamesItAndAFolderThatWontOpenSaysSo) {
  ASSERT_TRUE(ZrvSourceFiles::getInstance()->updateSourceFile(kLostPictureGame));
  // The path is put together from the tag, version and zip name the program itself uses, so the
  // stub still answers after a version change.
  service.replaceReplies("GET",
                         "/updates/" + TemplateManager::platformTag(ExportService::Platform::web) + "/templates/v" +
                             kAppVersion + "/" + TemplateManager::remoteZipName(ExportService::Platform::web),
                         StubReply::text(200, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                                        {"ZrvExportedPlayer.js", "player();"}})));
  ExportDialog& dialog = *editor->allUI->exportDialog;
  dialog.show(ExportService::Platform::web);
  std::strcpy(dialog.appName, "Demo");
  burstClickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog.finished; }, std::chrono::seconds(90))) << dialog.statusText;
  ASSERT_TRUE(dialog.succeeded) << dialog.statusText;
  // Only the end is compared, since the status begins with the path of the saved file, which lies
  // under a folder that differs from run to run.
  EXPECT_TRUE(dialog.statusText.ends_with(
      "\n\nLeft out of the export, so the game plays without it: halves.png (not in the library)."))
      << dialog.statusText;
  EXPECT_TRUE(dialog.cautioned);

  TempDir programs;
  installDialogStandIn(programs.path(), "xdg-open");
  const ScopedEnv pathEnv{"PATH", programs.path().string() + ":" + std::getenv("PATH")};
  const ScopedEnv exitEnv{"ZRV_FAKE_EXIT", "3"};
  const ScopedEnv argumentsEnv{"ZRV_FAKE_ARGS", (programs / "args").string()};
  burstClickLabel("Open folder");
  // The failure sentence replaces the whole status, including the notice about the picture, so the
  // test waits for equality.
  EXPECT_TRUE(framesUntil([&] { return dialog.statusText == "Couldn't open the folder \xe2\x80\x94 use Copy path."; }))
      << dialog.statusText;
  // The folder of the ZIP is handed over as a file URL, not the ZIP itself.
  EXPECT_EQ(dialogStandInArguments(programs / "args"),
            std::vector<std::string>{"file://" + std::filesystem::path(dialog.result).parent_path().string()});
}

INSTANTIATE_TEST_SUITE_P(Screens, ExportDialogRealInputGlTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(1920, 1080)));

}  // namespace
