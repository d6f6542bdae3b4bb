// The export dialog and the tools download dialog in the editor's UI root
// on a whole engine under Xvfb: fields typed and buttons pressed where the
// UI item recorder saw them, the service's cloud build at a stand-in, the
// file choosers scripted, local availability and the tool lookup replaced.
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/PrerequisitesDialog.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "testing/CraftedZip.h"
#include "testing/DialogProgramStandIn.h"
#include "testing/FakeFileDialogs.h"
#include "testing/FileText.h"
#include "testing/RunProgram.h"
#include "testing/GlTestWindow.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/StubHttpServer.h"
#include "testing/WithoutFileOverride.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/export/ComponentManager.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"
#include "utils/packagers/AndroidTemplateFixture.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;

namespace {

// The game has no picture or texture, so nothing can be left out of an export and the refusal for
// local assets does not apply. Tests that need either put another document in its place.
constexpr const char* kGame = R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
// The local: prefix is what makes this picture a local asset, and so makes the cloud build refuse
// the game.
constexpr const char* kLocalGame =
    R"(<Quillmoor3D name="g"><Level name="A"><Image name="wall" picture="local:wall.png"/></Level></Quillmoor3D>)";
// Eight plain ASCII characters: long enough for the six-character password rule, and distinctive
// enough to be searched for in buffers, ImGui's memory and the log.
constexpr const char* kSecret = "s3cretPW";
// A game whose cube and image show a picture the library no longer has.
constexpr const char* kLostPictureGame =
    R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box" texture="local:halves.png"/>)"
    R"(<Image name="wall" picture="local:halves.png"/></Level></Quillmoor3D>)";
constexpr const char* kWebTail =
    "\n\nUnzip it and serve the folder over HTTP (e.g. `python3 -m http.server`) \xe2\x80\x94 opening "
    "index.html directly from disk won't work (the player fetches its data over the network).";

class ExportDialogGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    // A fatal failure in the base SetUp returns only from that call. Without this test the lines
    // below would use a dialog that may not exist.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ZrvSourceFiles::getInstance()->updateSourceFile(kGame));
    // This replaces the answers of LocalExportService, so each test decides itself whether Export
    // runs here or goes to the cloud. Tests of the cloud path call setLocal again with the
    // platform turned off.
    setLocal(true, true, true);
  }
  void TearDown() override {
    // The tool lookup and the file dialog backend are set through static calls and would outlast
    // this test, so both are put back before the base class takes the UI down.
    LocalExportService::setToolLookup({});
    FileDialogUtils::setBackend(nullptr);
    AllUIGlTest::TearDown();
  }

  ExportDialog& dialog() { return *ui->exportDialog; }
  PrerequisitesDialog& tools() { return *ui->prerequisitesDialog; }
  void setLocal(bool windows, bool web, bool android) {
    // Each flag is captured by value, because the dialog calls these functions long after setLocal
    // has returned.
    dialog().windowsLocalAvailable = [windows] { return windows; };
    dialog().webLocalAvailable = [web] { return web; };
    dialog().androidLocalAvailable = [android] { return android; };
  }
  void hideTools(std::set<std::string> hidden) {
    // A hidden tool gets an empty Location, which counts as not found. Any other name goes to the
    // real SystemTools::find, so tools that are not hidden are found only if the machine has them.
    LocalExportService::setToolLookup([hidden = std::move(hidden)](const std::string& tool) {
      return hidden.count(tool) ? SystemTools::Location() : SystemTools::find(tool);
    });
  }
  bool drawn(const std::string& label) {
    // One frame is run first, so the answer is about the form as it stands now and not as it was
    // before the caller's last change.
    frames(1);
    const auto found = tracker.findTarget(label, 0, false, false);
    return found.found && found.visible;
  }
  // Once drawn in its place: a dialog opens in the frames after what asks
  // for it.
  void clickLabel(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  // The export form's field `id` ("##exportAppName"), by its ImGui id: the
  // recorder keeps only the visible part of a label.
  void clickField(const char* id) {
    frames(1);
    ImGuiWindow* window = formWindow();
    ASSERT_NE(window, nullptr);
    // ImGui makes an item's id by hashing its label with the id on top of the window's stack,
    // which at the top level is the window's own. The same hash is made here, so this finds only
    // fields drawn directly in the form, not ones inside a PushID or a child window.
    const auto found = tracker.findTarget("", ImHashStr(id, 0, window->ID), true, false);
    ASSERT_TRUE(found.found && found.visible) << id;
    agentClick(found.center);
  }
  // The title is built from the platform, so a form shown for another platform is another window.
  // The result is null until that form was first drawn. ImGui keeps a window after it closes, so a
  // pointer alone does not mean the form is on screen; callers who need that also test Active.
  ImGuiWindow* formWindow() {
    return ImGui::FindWindowByName((std::string("Export \xe2\x80\x94 ") + dialog().platformLabel()).c_str());
  }
  // Clicks the field, replaces its text with `text` and leaves it.
  void typeInto(const char* field, const std::string& text) {
    clickField(field);
    // Queued text goes to whichever item is active, so it must not be sent before the click has
    // made one active. Sent earlier, the characters would reach no field.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << field << " took no keyboard";
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticText(text, true, error)) << error;
    playQueued();
  }
  void pressEscape() {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({"Esc"}, 0.05f, error)) << error;
    playQueued();
  }
  // The stand-in service's template archive of `platform`.
  void serveTemplate(ExportService::Platform platform, const std::string& zip) {
    server.replaceReplies("GET",
                          "/updates/" + TemplateManager::platformTag(platform) + "/templates/v" + kAppVersion + "/" +
                              TemplateManager::remoteZipName(platform),
                          StubReply::text(200, zip));
  }
  void showWithName(ExportService::Platform platform, const char* name = "Demo") {
    dialog().show(platform);
    // The name goes in after show, which empties the form. strcpy checks no length, so a name may
    // have at most 127 characters to fit appName with its terminator.
    std::strcpy(dialog().appName, name);
    frames(3);
  }
  // Whether text in `colour` shows in the export form.
  bool drawnIn(const ImVec4& colour) {
    // The form is judged by its real pixels: one frame is drawn, the window is copied into an
    // image, and the part the form covers is searched until one pixel has the colour. This catches
    // a status drawn in the wrong colour, which the item recorder cannot tell.
    frames(1);
    ImGuiWindow* window = formWindow();
    if (!window) return false;
    Ogre::RenderWindow& target = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGB, target.getWidth(), target.getHeight());
    target.copyContentsToMemory(Ogre::Box(0, 0, target.getWidth(), target.getHeight()), image.getPixelBox());
    // The rectangle is cut to the render window, since a popup may reach past its edges and
    // getColourAt needs coordinates inside the image.
    const auto x0 = static_cast<std::uint32_t>(std::max(0.0f, window->Pos.x));
    const auto y0 = static_cast<std::uint32_t>(std::max(0.0f, window->Pos.y));
    const auto x1 = std::min(target.getWidth(), static_cast<std::uint32_t>(window->Pos.x + window->Size.x));
    const auto y1 = std::min(target.getHeight(), static_cast<std::uint32_t>(window->Pos.y + window->Size.y));
    for (std::uint32_t y = y0; y < y1; ++y) {
      for (std::uint32_t x = x0; x < x1; ++x) {
        const Ogre::ColourValue at = image.getColourAt(x, y, 0);
        // The margin of 0.04 is about ten of the 255 steps of a channel. It takes up the rounding
        // to eight bits, where 0.95 is stored as 242 and read back as 0.949. Smoothed edges of
        // letters blend with the background and mostly miss it, but a single full pixel is enough.
        if (std::abs(at.r - colour.x) < 0.04f && std::abs(at.g - colour.y) < 0.04f &&
            std::abs(at.b - colour.z) < 0.04f) {
          return true;
        }
      }
    }
    return false;
  }
  // Whether the UI item recorder saw `text` drawn in the last frame.
  bool recorded(const std::string& text) {
    frames(1);
    // The recorder also holds labels that are no longer drawn, so a record counts only if it was
    // seen in the current frame number or the one before.
    const int frame = ImGui::GetFrameCount() - 1;
    const auto& records = tracker.getRecords();
    return std::any_of(records.begin(), records.end(), [&](const ZrvImguiUiTracker::ItemRecord& record) {
      // The whole label must be equal. A status of several paragraphs is therefore found only by
      // the piece that was drawn as one item, which is how the tests below see that the notice is
      // drawn apart from the rest.
      return record.label == text && record.lastSeenFrame >= frame;
    });
  }
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    // This counts lines and not occurrences: a line that holds the fragment twice counts once.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
  std::size_t cloudRequests() {
    const auto all = server.requests();
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [](const StubRequest& request) { return request.path == "/api/resources.php"; }));
  }
  static bool allZero(const char* buffer, std::size_t size) {
    // The buffer is checked to its last byte. A test that stopped at the first terminator would
    // pass a field whose first byte was cleared while the rest of the password still stood behind
    // it.
    return std::all_of(buffer, buffer + size, [](char c) { return c == '\0'; });
  }
  static std::string clipboard() {
    DefaultClip clip;
    return ClipboardUtils(&clip).getClipboard();
  }
  // The secret in ImGui's own copy of the last edited field.
  static bool secretInImGui() {
    // ImGui keeps one text state for the field edited last, with the text in wide and narrow form
    // and the initial text that Escape restores. Any of the three can still hold a password after
    // the dialog's own buffers are zeroed.
    const ImGuiInputTextState& state = GImGui->InputTextState;
    // The strings are built with Capacity and not Size, because shortening an ImVector leaves the
    // old characters in memory behind the new end. A vector without memory gives an empty string.
    const std::string narrow(state.TextA.Data ? state.TextA.Data : "", state.TextA.Data ? state.TextA.Capacity : 0);
    const std::string initial(state.InitialTextA.Data ? state.InitialTextA.Data : "",
                              state.InitialTextA.Data ? state.InitialTextA.Capacity : 0);
    std::string wide;
    // Cutting each wide character down to one byte loses nothing for this search, since the secret
    // is plain ASCII.
    for (int i = 0; i < state.TextW.Capacity; ++i) wide.push_back(static_cast<char>(state.TextW.Data[i]));
    return narrow.find(kSecret) != std::string::npos || initial.find(kSecret) != std::string::npos ||
           wide.find(kSecret) != std::string::npos;
  }

  // The server is declared before service, which reads its address while being built, and for the
  // same reason it is destroyed after it.
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
};

TEST_F(ExportDialogGlTest, showAndroidAfterAnExportResetsTheFormAndTheCodeStaysInRange) {
  showWithName(ExportService::Platform::win);
  // These lines leave the form as a finished Windows export would, with values that differ from
  // the defaults. If show forgot to reset one of the fields checked below, the old value would
  // remain.
  dialog().windowsInstaller = true;
  dialog().versionCode = 77;
  std::strcpy(dialog().keyAlias, "mine");
  dialog().statusText = "Your Windows game is ready.";
  dialog().finished = dialog().succeeded = true;
  dialog().result = "/x/Demo.zip";
  dialog().show(ExportService::Platform::android);
  frames(3);
  EXPECT_STREQ(dialog().appName, "");
  EXPECT_EQ(dialog().versionCode, 1);
  EXPECT_STREQ(dialog().versionName, "1.0");
  EXPECT_FALSE(dialog().androidAab);
  EXPECT_STREQ(dialog().keyAlias, "zorvane3d");
  EXPECT_TRUE(allZero(dialog().storePassword, sizeof dialog().storePassword));
  EXPECT_TRUE(allZero(dialog().keystorePath, sizeof dialog().keystorePath));
  EXPECT_TRUE(dialog().statusText.empty());
  EXPECT_TRUE(drawn("Generate a keystore"));
  EXPECT_FALSE(drawn("Open folder"));

  // The kept code lies between 1 and 2100000000. Typing 2100000001 still fits an int, so what
  // brings it down to 2100000000 is the dialog's upper limit and not an overflow.
  const std::vector<std::pair<std::string, int>> codes = {{"-5", 1}, {"0", 1}, {"2100000001", 2100000000}, {"42", 42}};
  for (const auto& [typed, kept] : codes) {
    typeInto("##exportVersionCode", typed);
    EXPECT_TRUE(framesUntil([&] { return dialog().versionCode == kept; })) << typed;
  }
}

TEST_F(ExportDialogGlTest, anEmptyAppNameOnlySetsItsSentence) {
  dialog().show(ExportService::Platform::web);
  frames(3);
  clickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return !dialog().statusText.empty(); })) << "Export";
  EXPECT_EQ(dialog().statusText, "Please enter an app name.");
  EXPECT_FALSE(dialog().busy);
  // An empty name does not count as a run that ended, so finished stays false, unlike the login
  // and signing failures in the other tests.
  EXPECT_FALSE(dialog().finished);
  // Spaces are a name.
  typeInto("##exportAppName", "   ");
  // Turning local web export off sends this press to the cloud. The three spaces pass the name
  // check, and the run then stops at the login, which shows how far it came without building
  // anything.
  setLocal(true, false, true);
  clickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return dialog().statusText == "Please log in to export your game."; }))
      << dialog().statusText;
}

TEST_F(ExportDialogGlTest, aSignedOutCloudWebExportAsksForLoginInTheFailureColour) {
  setLocal(true, false, true);
  dialog().show(ExportService::Platform::web);
  frames(3);
  typeInto("##exportAppName", "Demo");
  clickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return dialog().finished; })) << "Export";
  EXPECT_EQ(dialog().statusText, "Please log in to export your game.");
  EXPECT_TRUE(dialog().finished);
  // A run that finished without succeeding leaves locked() false, so the user can sign in and
  // press Export again on the same form.
  EXPECT_FALSE(dialog().succeeded);
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusFailedColor));
  EXPECT_TRUE(drawn("Close"));
}

TEST_F(ExportDialogGlTest, localAssetsRefuseTheCloudWithTheSentenceOfWhatIsAvailable) {
  ASSERT_TRUE(ZrvSourceFiles::getInstance()->updateSourceFile(kLocalGame));
  // The user is signed in first. Otherwise the login sentence could come in place of the one about
  // local assets.
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok-1", "alice");
  struct Case {
    bool windows;
    bool android;
    std::string sentence;
    bool downloadRow;
  };
  // The wording follows which local exports are offered: Android and Windows, Android alone, or
  // neither. Only the last case, where this machine can do nothing for the game, points to the
  // download and shows its row.
  const std::vector<Case> cases = {
      {true, true,
       "This project uses local assets. Export to Android as APK or to the Windows target to bundle them offline, or "
       "replace the local assets with cloud-hosted ones.",
       false},
      {false, true,
       "This project uses local assets. Export to Android as APK to bundle them offline, or replace the local assets "
       "with cloud-hosted ones.",
       false},
      {false, false,
       "This project uses local assets, which can only be exported from the desktop editor.\nDownload it below, or "
       "replace the local assets with cloud-hosted ones.",
       true},
  };
  for (const Case& c : cases) {
    setLocal(c.windows, false, c.android);
    // The Mac has no local run, so Export goes to the cloud check whatever the flags say. The
    // flags then only choose the sentence.
    showWithName(ExportService::Platform::mac);
    clickLabel("Export");
    EXPECT_TRUE(framesUntil([&] { return dialog().finished; })) << "Export";
    EXPECT_EQ(dialog().statusText, c.sentence);
    EXPECT_TRUE(dialog().finished);
    EXPECT_FALSE(dialog().succeeded);
    EXPECT_EQ(drawn("Download the Windows version"), c.downloadRow) << c.sentence;
  }
  // This uses the form left by the last case, the one that shows the download row.
  clickLabel("Copy link");
  EXPECT_TRUE(framesUntil([] { return clipboard() == ExportDialog::desktopDownloadUrl(); })) << clipboard();
}

TEST_F(ExportDialogGlTest, aCloudSuccessLocksTheFormWithOnlyCloseAndCopiesTheLinkExactly) {
  // The address holds %20, a question mark and a plus sign, which would change if the link were
  // decoded or encoded again on its way to the clipboard.
  const std::string url = "https://cdn.example.com/builds/Demo%20Game.zip?sig=a+b";
  server.replaceReplies("POST", "/api/resources.php",
                        StubReply::text(200, R"({"success":true,"downloadUrl":")" + url + R"("})"));
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok-1", "alice");
  // Web is the flag turned off here, so the run goes to the stubbed cloud service although the
  // platform has a local export.
  setLocal(true, false, true);
  showWithName(ExportService::Platform::web);
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; }));
  EXPECT_TRUE(dialog().succeeded);
  EXPECT_FALSE(dialog().localRun);
  EXPECT_EQ(dialog().statusText, "Export ready. Click the link below to download.");
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusSuccessColor));
  EXPECT_TRUE(drawn("Close"));
  // After a success locked() is true, and the form offers Close in place of Export and Cancel, so
  // the same form cannot start a second run.
  EXPECT_FALSE(drawn("Export"));
  EXPECT_FALSE(drawn("Cancel"));
  EXPECT_TRUE(drawn("Open download link"));
  clickLabel("Copy link");
  EXPECT_TRUE(framesUntil([&] { return clipboard() == url; })) << clipboard();
  clickLabel("Close");
  EXPECT_TRUE(framesUntil([&] { return !dialog().visible; })) << "Close";
}

TEST_F(ExportDialogGlTest, theProgressBarRoundsToWholePercent) {
  showWithName(ExportService::Platform::web);
  // The state is set by hand, with no run behind it. Nothing else writes progress, so each value
  // is still there when its frame is drawn.
  dialog().busy = true;
  dialog().localRun = true;
  dialog().statusText = "Packaging...";
  // The fraction is rounded to the nearest percent and not cut off: 0.424 is 42.4 and gives 42,
  // 0.995 is 99.5 and gives 100, and 0.004 is 0.4 and gives 0.
  const std::vector<std::pair<float, std::string>> cases = {{0.424f, "42%"}, {0.995f, "100%"}, {0.004f, "0%"}};
  for (const auto& [fraction, text] : cases) {
    dialog().progress = fraction;
    EXPECT_EQ(ExportDialog::percentText(fraction), text) << fraction;
    EXPECT_TRUE(drawnIn(ExportDialog::kStatusBusyColor)) << fraction;
  }
}

TEST_F(ExportDialogGlTest, androidSigningChecksTheFirstFailingRule) {
  struct Case {
    int mode;
    const char* alias;
    const char* password;
    const char* confirm;
    const char* keystore;
    const char* sentence;
  };
  // Each row passes the rules before the one it names, so the order of the checks shows. Mode 0
  // makes a new keystore and asks for six characters and a matching confirmation: 12345 typed
  // twice fails on its length, 123456 against 123457 on the match. Mode 1 uses an existing
  // keystore, where the password p is enough and the file is what may be lacking.
  const std::vector<Case> cases = {
      {0, "", "", "", "", "Enter a key alias."},
      {0, "zorvane3d", "", "", "", "Enter a keystore password."},
      {1, "zorvane3d", "p", "", "", "Choose your keystore file."},
      {0, "zorvane3d", "12345", "12345", "", "The keystore password must be at least 6 characters."},
      {0, "zorvane3d", "123456", "123457", "", "Passwords don't match."},
      {1, "zorvane3d", "p", "", "/keys/mine.jks", nullptr},
      {0, "zorvane3d", "123456", "123456", "", nullptr},
  };
  for (const Case& c : cases) {
    showWithName(ExportService::Platform::android);
    dialog().androidSignMode = c.mode;
    std::strcpy(dialog().keyAlias, c.alias);
    std::strcpy(dialog().storePassword, c.password);
    std::strcpy(dialog().androidConfirmPassword, c.confirm);
    std::strcpy(dialog().keystorePath, c.keystore);
    std::string error;
    // The validator is asked directly first. The press on Export below then shows that startExport
    // stops at the same rule and puts the same sentence in the status.
    EXPECT_EQ(dialog().validateAndroidSigningInputs(error), c.sentence == nullptr) << error;
    // A row that passes ends here, because pressing Export would start a real Android run.
    if (!c.sentence) continue;
    clickLabel("Export");
    EXPECT_TRUE(framesUntil([&] { return dialog().finished; })) << "Export";
    EXPECT_EQ(dialog().statusText, c.sentence);
    EXPECT_TRUE(dialog().finished);
    EXPECT_FALSE(dialog().busy);
    // The signing inputs are checked before the run is taken up, so a refused one is marked
    // neither busy nor local.
    EXPECT_FALSE(dialog().localRun);
  }
}

TEST_F(ExportDialogGlTest, onlyTheToolsNoLookupFindsAreListedAndTheListsCloseCancelsOnce) {
  hideTools({"apktool"});
  showWithName(ExportService::Platform::android);
  // The signing inputs must be valid, since their check comes before the tool check and would end
  // the run without the list being shown.
  std::strcpy(dialog().storePassword, "123456");
  std::strcpy(dialog().androidConfirmPassword, "123456");
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return tools().isShowing(); }));
  EXPECT_EQ(dialog().statusText, "Preparing Android tools...");
  // The other Android tools are looked up for real, so a size of one also needs them to be present
  // on the machine.
  ASSERT_EQ(tools().getTools().size(), 1u);
  EXPECT_EQ(tools().getTools()[0].displayName + " (" + tools().getTools()[0].sizeText + ")", "apktool (~24 MB)");
  EXPECT_EQ(tools().getTools()[0].toolName, "apktool");
  EXPECT_TRUE(drawn("Download & continue"));
  pressEscape();
  EXPECT_TRUE(framesUntil([&] { return !tools().isShowing(); })) << "Escape";
  EXPECT_EQ(dialog().statusText, "Export cancelled \xe2\x80\x94 Android tools were not downloaded.");
  EXPECT_TRUE(dialog().finished);
  EXPECT_FALSE(dialog().busy);
  // The export dialog comes back editable, its secrets kept for a retry.
  ASSERT_TRUE(framesUntil([&] { return drawn("Export"); }));
  EXPECT_TRUE(tracker.findTarget("Export", 0, false, false).enabled);
  // A cancelled tool download ends the run but does not close the dialog, so the wipe that goes
  // with closing must not happen here.
  EXPECT_STREQ(dialog().storePassword, "123456");
  // A few more frames give a second cancel, if one came, the time to change the status.
  frames(5);
  EXPECT_EQ(dialog().statusText, "Export cancelled \xe2\x80\x94 Android tools were not downloaded.");
}

TEST_F(ExportDialogGlTest, withEveryToolInstalledNoToolsDialogShows) {
  // An empty set hides nothing, but still puts in a lookup that passes each name on to
  // SystemTools. The test therefore relies on the Android tools being installed.
  hideTools({});
  showWithName(ExportService::Platform::android);
  std::strcpy(dialog().storePassword, "123456");
  std::strcpy(dialog().androidConfirmPassword, "123456");
  clickLabel("Export");
  // With no tool missing, checkToolsThen starts the run at once, so localRun is what to wait for
  // and the preparing sentence must not remain.
  EXPECT_TRUE(framesUntil([&] { return dialog().localRun; })) << "Export";
  frames(3);
  EXPECT_FALSE(tools().isShowing());
  EXPECT_TRUE(dialog().localRun);
  EXPECT_NE(dialog().statusText, "Preparing Android tools...");
}

TEST_F(ExportDialogGlTest, aCertificateGenerationIsCancelledOrFillsThePath) {
  auto fake = std::make_shared<FakeDialogs>();
  FileDialogUtils::setBackend(fake);
  showWithName(ExportService::Platform::win);
  // The publisher and password fields for a new certificate are drawn only with the installer,
  // signing and mode 1 chosen. The two frames after these lines let the fields appear before
  // typeInto looks for them.
  dialog().windowsInstaller = true;
  dialog().signInstaller = true;
  dialog().windowsSignMode = 1;
  // A path is already there, so the cancelled chooser can be seen to leave it as it was. Only the
  // later success replaces it.
  std::strcpy(dialog().certificatePath, "/keep/me.pfx");
  frames(2);
  typeInto("##exportSignPublisher", "Acme Games");
  typeInto("##exportSignGenPwd", "x");
  typeInto("##exportSignConfirmPwd", "x");

  EXPECT_CALL(*fake, saveFile("Save the new certificate", _, std::vector<std::string>{"*.pfx"}, "Certificate (.pfx)"))
      .WillOnce(Return(std::nullopt));
  clickLabel("Generate & Save...");
  EXPECT_TRUE(framesUntil([&] { return !dialog().certificateMessage.empty(); })) << "Generate & Save...";
  EXPECT_EQ(dialog().certificateMessage, "Generation cancelled.");
  EXPECT_STREQ(dialog().certificatePath, "/keep/me.pfx");
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusFailedColor));

  const std::string chosen = (home / "Acme.pfx").string();
  // Google Mock tries newer expectations first, so this one answers the second press. The earlier
  // one has had its single call and would report one more as an error.
  EXPECT_CALL(*fake, saveFile(_, _, _, _)).WillOnce(Return(chosen));
  clickLabel("Generate & Save...");
  EXPECT_TRUE(framesUntil([&] { return dialog().certificateOk; })) << dialog().certificateMessage;
  EXPECT_STREQ(dialog().certificatePath, chosen.c_str());
  // The chooser only names the path. The file exists because the generation really ran and wrote
  // it.
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_EQ(dialog().certificateMessage, "Certificate created \xe2\x80\x94 it will sign this export. Keep the .pfx safe.");
}

TEST_F(ExportDialogGlTest, aTypedSecretIsInNoBufferImGuiStateOrLogLineAfterClosing) {
  // The three ways out of a filled form are its button, the Escape key and a new show without
  // closing first. Each has to wipe the same buffers.
  const std::vector<std::string> ways = {"Close", "Escape", "show"};
  for (const std::string& way : ways) {
    showWithName(ExportService::Platform::android);
    typeInto("##exportAndroidGenPwd", kSecret);
    typeInto("##exportAndroidConfirmPwd", kSecret);
    typeInto("##exportAndroidPublisher", kSecret);
    // The fields for a new keystore are filled while the mode is still 0. Switching to 1 then
    // draws the store and key password fields, so one pass puts the secret in both sets.
    dialog().androidSignMode = 1;
    frames(2);
    typeInto("##exportAndroidStorePwd", kSecret);
    typeInto("##exportAndroidKeyPwd", kSecret);
    // The last masked field stays active while the dialog goes.
    clickField("##exportAndroidKeyPwd");
    // ImGui's text state must really hold the secret before the dialog goes. If the typing had
    // failed, the checks below would pass without having tested anything.
    EXPECT_TRUE(framesUntil([&] { return std::string(dialog().keyPassword) == kSecret; })) << "the typed secret";
    if (way == "Close") {
      // Setting finished brings up the Close button without a real run.
      dialog().finished = true;
      clickLabel("Close");
    } else if (way == "Escape") {
      // One Escape closes, the masked field still being edited.
      pressEscape();
    } else {
      dialog().show(ExportService::Platform::android);
      frames(2);
    }
    // After show the dialog is still visible, so there is no closing to wait for in that case; the
    // two frames above are enough.
    if (way != "show") EXPECT_TRUE(framesUntil([&] { return !dialog().visible; })) << way;
    for (const auto& [buffer, size] : std::vector<std::pair<const char*, std::size_t>>{
             {dialog().storePassword, sizeof dialog().storePassword},
             {dialog().keyPassword, sizeof dialog().keyPassword},
             {dialog().androidConfirmPassword, sizeof dialog().androidConfirmPassword},
             {dialog().androidPublisher, sizeof dialog().androidPublisher},
             {dialog().keystorePath, sizeof dialog().keystorePath},
             {dialog().windowsPassword, sizeof dialog().windowsPassword}}) {
      EXPECT_TRUE(allZero(buffer, size)) << way;
    }
    EXPECT_FALSE(secretInImGui()) << way;
    EXPECT_EQ(logged(kSecret), 0u) << way;
  }
}

// In mobile mode the on-screen keyboard types into its own copy of a
// field: wiping the signing inputs wipes that copy and unbinds it.
TEST_F(ExportDialogGlTest, closingTheDialogUnbindsTheKeyboardFromASigningFieldAndEmptiesItsCopy) {
  const std::shared_ptr<VirtualKeyboard> keyboard = engine->getVirtualKeyboard();
  ASSERT_NE(keyboard, nullptr);
  // Each field drawn first, as the keyboard is bound to a field tapped on
  // screen: the dialog forgets the fields it drew.
  const struct {
    // The keyboard knows a field by its name without the ## that ImGui's label carries. That is
    // the form under which the dialog notes its secret fields in secretKeyboardNames.
    const char* field;
    ExportService::Platform platform;
  } cases[] = {{"exportAndroidStorePwd", ExportService::Platform::android},
               {"exportSignPublisher", ExportService::Platform::win}};
  for (const auto& [field, platform] : cases) {
    SCOPED_TRACE(field);
    showWithName(platform);
    // The flags of both platforms are set in each round, and the form reads those of the platform
    // it shows. They make the field of this case be drawn, without which the dialog would not have
    // noted its name.
    dialog().androidSignMode = 1;
    dialog().windowsInstaller = true;
    dialog().signInstaller = true;
    dialog().windowsSignMode = 1;
    frames(2);
    keyboard->setActiveInput(field, kSecret, nullptr, false, true);
    keyboard->setVisible(true);
    // Hiding has to clear three things in the keyboard: the binding, the copied text and its
    // visibility. A copy left behind would keep the password after the form's own buffer was
    // zeroed.
    dialog().hide();
    EXPECT_FALSE(keyboard->isBound());
    EXPECT_EQ(keyboard->getActiveValue(), "");
    EXPECT_FALSE(keyboard->visible);
  }
  // A field of another panel keeps its binding.
  keyboard->setActiveInput("blockName", "cube", nullptr, false);
  showWithName(ExportService::Platform::android);
  dialog().hide();
  EXPECT_TRUE(keyboard->isBound());
  keyboard->clearActiveInput();
}

TEST_F(ExportDialogGlTest, aClosedRunsCompletionLeavesALaterFormAlone) {
  StubReply slow = StubReply::text(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/x.zip"})");
  // The server holds this reply back until releaseHeld, so the test decides when the cancelled run
  // gets its answer.
  slow.held = true;
  server.replaceReplies("POST", "/api/resources.php", slow);
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok-1", "alice");
  showWithName(ExportService::Platform::mac);
  // Signing in may already have asked the same path, so the test waits for a count above this one
  // and not for a first request.
  const std::size_t before = cloudRequests();
  clickLabel("Export");
  EXPECT_TRUE(framesUntil([&] { return dialog().busy; })) << "Export";
  clickLabel("Cancel");
  // show raises runNumber, so isCurrent turns false for the callbacks of the cancelled run
  // although the dialog itself still lives.
  dialog().show(ExportService::Platform::android);
  // The request must have reached the server before the reply is let go. Only then is it a late
  // answer to a run that really was under way.
  ASSERT_TRUE(framesUntil([&] { return cloudRequests() > before; }));
  server.releaseHeld();
  // Until the cancelled run's late reply has come and been handed over.
  ASSERT_TRUE(framesUntil([&] { return !engine->getHttpClient()->hasActiveRequests(); }));
  EXPECT_TRUE(dialog().statusText.empty());
  EXPECT_FALSE(dialog().finished);
  EXPECT_FALSE(dialog().busy);
  // If the old completion had been accepted, the form would now be finished and hold the address
  // of x.zip.
  EXPECT_TRUE(dialog().result.empty());
}

TEST_F(ExportDialogGlTest, aDialogDestroyedWithARunAndADownloadInFlightIgnoresTheLateReplies) {
  StubReply slow = StubReply::text(200, R"({"success":true,"downloadUrl":"https://cdn.example.com/x.zip"})");
  slow.held = true;
  server.replaceReplies("POST", "/api/resources.php", slow);
  StubReply hang = StubReply::text(200, "{}");
  hang.held = true;
  server.replaceReplies("GET", "/api/tools/manifest.json", hang);
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok-1", "alice");
  showWithName(ExportService::Platform::mac);
  clickLabel("Export");
  tools().show("Setting up Android export", {{"zrv-none-a", "A", "~1 MB"}}, engine->getHttpClient(), [] {}, [] {});
  tools().startDownloads();
  // The engine's pointer is cleared before the UI is destroyed, so the frames that follow do not
  // draw through a dead object.
  engine->ui = nullptr;
  ui.reset();
  // The replies come only after both dialogs are gone. The export's callbacks hold the shared
  // alive token and not just the dialog's address, so they can see that it is gone. No values are
  // left to compare: the test passes if the late replies are handed over without harm.
  server.releaseHeld();
  // Until both late replies have come and been handed over.
  EXPECT_TRUE(framesUntil([&] { return !engine->getHttpClient()->hasActiveRequests(); }));
}

}  // namespace

namespace {

constexpr const char* kToolsManifest = "/updates/linux/tools.json";

// The digest is taken from the very bytes the server sends, so the manifest entry matches the
// archive even if the archive is changed.
std::string digestOf(const std::string& bytes) {
  return ComponentManager::sha256Hex(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// Three tools Debian does not carry, served by the stand-in's manifest.
class PrerequisitesDialogGlTest : public ExportDialogGlTest {
 protected:
  void SetUp() override {
    ExportDialogGlTest::SetUp();
    if (HasFatalFailure()) return;
    // All three archives can be fetched in each test. Whether a tool can be had then depends on
    // the manifest alone, and v1.0 in the path has to agree with the version serveManifest writes.
    for (const char* name : {"zrv-a", "zrv-b", "zrv-c"}) {
      server.replaceReplies("GET", std::string("/updates/linux/tools/v1.0/") + name + ".zip",
                            StubReply::text(200, archive));
    }
  }
  void serveManifest(const std::vector<std::string>& names) {
    std::string entries;
    for (const auto& name : names) {
      // Each name adds an entry with its digest, and a comma goes before all but the first. The
      // call replaces the manifest served so far, so a test can leave a tool out to make it fail
      // and add it later for the retry.
      entries += (entries.empty() ? "" : ",") + ("\"" + name + "\":{\"sha256\":\"" + digestOf(archive) + "\"}");
    }
    server.replaceReplies("GET", kToolsManifest, StubReply::text(200, R"({"version":"1.0","tools":{)" + entries + "}}"));
  }
  std::size_t requestsTo(const std::string& path) {
    const auto all = server.requests();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const StubRequest& request) { return request.path == path; }));
  }
  // An Android export form whose signing passes, with apktool the one
  // tool the lookup does not find.
  void showAndroidReadyToExport() {
    hideTools({"apktool"});
    showWithName(ExportService::Platform::android);
    std::strcpy(dialog().storePassword, "123456");
    std::strcpy(dialog().androidConfirmPassword, "123456");
  }
  void showThree() {
    tools().show("Setting up Android export",
                 {{"zrv-a", "Tool A", "~1 MB"}, {"zrv-b", "Tool B", "~2 MB"}, {"zrv-c", "Tool C", "~3 MB"}},
                 engine->getHttpClient(), [this] { ++completions; }, [this] { ++cancels; });
    frames(3);
  }

  // The numbers are complete Unix modes in octal: 040755 marks a directory and 0100755 a regular
  // file that may be run, both with rwxr-xr-x permissions.
  const std::string archive = craftZip({{"bin/", "", false, 040755}, {"bin/run", "#!/bin/sh\n", false, 0100755}});
  int completions = 0;
  int cancels = 0;
};

// A run waiting for its tools holds the export's signing passwords: the
// dialog lets go of it as soon as it ends, either way.
TEST_F(PrerequisitesDialogGlTest, theWaitingRunIsLetGoOnceItStartsOrIsCancelled) {
  serveManifest({"zrv-a"});
  for (const char* button : {"Download & continue", "Cancel"}) {
    SCOPED_TRACE(button);
    auto secret = std::make_shared<std::string>(kSecret);
    // The weak pointer watches the secret without keeping it alive. Once the local pointer is
    // reset, the callbacks inside the dialog are its only owners, so expired() tells whether both
    // have been dropped.
    const std::weak_ptr<std::string> held = secret;
    tools().show("Setting up Android export", {{"zrv-a", "Tool A", "~1 MB"}}, engine->getHttpClient(),
                 [this, secret] { ++completions; }, [this, secret] { ++cancels; });
    secret.reset();
    frames(3);
    EXPECT_FALSE(held.expired());
    clickLabel(button);
    ASSERT_TRUE(framesUntil([&] { return !tools().isShowing(); }));
    // Both callbacks must be gone, not only the one that ran, since each holds its own share of
    // the secret.
    EXPECT_TRUE(held.expired());
  }
  // The first round ends in the completion and the second in the cancel, so each counter stands at
  // one.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(cancels, 1);
}

TEST_F(PrerequisitesDialogGlTest, aFailureOnTheSecondToolShowsItsMessageAndRetryStartsAgainAtTheFirst) {
  // zrv-b is left out of the manifest, so the first tool installs and the second one fails.
  serveManifest({"zrv-a", "zrv-c"});
  showThree();
  clickLabel("Download & continue");
  ASSERT_TRUE(framesUntil([&] { return tools().getStage() == PrerequisitesDialog::Stage::Failed; }));
  EXPECT_EQ(tools().getErrorText(), "The tools service has no entry for zrv-b.");
  // One tool of three is done when the second fails, so the bar stands at a third.
  EXPECT_FLOAT_EQ(tools().overallProgress(), 1.0f / 3.0f);
  EXPECT_TRUE(drawn("Retry"));
  EXPECT_TRUE(drawn("Cancel"));

  serveManifest({"zrv-a", "zrv-b", "zrv-c"});
  // The reads made so far are noted, so that the ones caused by Retry can be counted alone.
  const std::size_t manifestReads = requestsTo(kToolsManifest);
  clickLabel("Retry");
  EXPECT_TRUE(framesUntil([&] { return tools().getStage() != PrerequisitesDialog::Stage::Failed; })) << "Retry";
  EXPECT_EQ(tools().getStage(), PrerequisitesDialog::Stage::Downloading);
  // While downloading nothing closes it: no buttons, Escape does nothing.
  pressEscape();
  EXPECT_EQ(cancels, 0);
  ASSERT_TRUE(framesUntil([&] { return completions == 1; }));
  EXPECT_FALSE(tools().isShowing());
  EXPECT_EQ(cancels, 0);
  // Retry asked again for all three, the first one included.
  EXPECT_EQ(requestsTo(kToolsManifest), manifestReads + 3);
}

TEST_F(PrerequisitesDialogGlTest, theListsCloseControlCancelsOnceAndTheExportFormShowsTheRunAfterADownload) {
  showThree();
  ASSERT_TRUE(drawn("Download & continue"));
  pressEscape();
  EXPECT_TRUE(framesUntil([&] { return cancels > 0; })) << "Escape";
  // The popup takes some frames to close, and a cancel reported again in one of them would raise
  // the counter to two.
  frames(5);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(tools().isShowing());

  // An export whose tools download first comes back with its run's progress.
  serveManifest({"zrv-a", "zrv-b", "zrv-c"});
  showAndroidReadyToExport();
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return tools().isShowing(); }));
  EXPECT_EQ(dialog().statusText, "Preparing Android tools...");
  ASSERT_EQ(tools().getTools().size(), 1u);
  EXPECT_EQ(tools().getTools()[0].displayName, "apktool");
  // While tools are lacking, their list is the modal in front, not the export form that asked for
  // it.
  EXPECT_EQ(ImGui::GetTopMostPopupModal()->Name, std::string("Setting up Android export"));
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([&] { return !tools().isShowing(); })) << "Cancel";
  EXPECT_EQ(dialog().statusText, "Export cancelled \xe2\x80\x94 Android tools were not downloaded.");
  // The form's window still exists inside ImGui while it is not drawn, so Active is what shows
  // that it has come back.
  ASSERT_TRUE(framesUntil([&] { return formWindow() && formWindow()->Active; }));
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusFailedColor));
}

}  // namespace

namespace {

TEST_F(ExportDialogGlTest, aLocalWebExportSavesTheZipInTheExportsFolderAndCopiesItsPath) {
  // The template is only two small files, as the test is about the saved path and the status and
  // does not open the game.
  const std::string templateZip = craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                            {"ZrvExportedPlayer.js", "player();"}});
  serveTemplate(ExportService::Platform::web, templateZip);
  showWithName(ExportService::Platform::web);
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 90s)) << dialog().statusText;
  ASSERT_TRUE(dialog().succeeded) << dialog().statusText;
  // The same name and suffix give the path of the file just written, so exportsOutputPath does not
  // move on to another name when the file exists.
  const std::string path = LocalExportService::exportsOutputPath("Demo", "-web.zip");
  EXPECT_EQ(std::filesystem::path(path).filename(), "Demo-web.zip");
  EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "Exports");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(dialog().statusText,
            "Your Web game is ready. Saved to:\n" + path +
                "\n\nUnzip it and serve the folder over HTTP (e.g. `python3 -m http.server`) \xe2\x80\x94 opening "
                "index.html directly from disk won't work (the player fetches its data over the network).");
  EXPECT_TRUE(drawn("Open folder"));
  clickLabel("Copy path");
  EXPECT_TRUE(framesUntil([&] { return clipboard() == path; })) << clipboard();
}

// The library lost a picture the game shows: the ZIP is still the
// deliverable, and the status names the picture and why, in the caution
// colour. The desktop then cannot open the folder: the status says to use
// Copy path.
TEST_F(ExportDialogGlTest, aWebExportWithoutAPictureOfTheLibraryNamesItAndAFolderThatWontOpenSaysSo) {
  ASSERT_TRUE(ZrvSourceFiles::getInstance()->updateSourceFile(kLostPictureGame));
  serveTemplate(ExportService::Platform::web, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                                        {"ZrvExportedPlayer.js", "player();"}}));
  showWithName(ExportService::Platform::web);
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 90s)) << dialog().statusText;
  ASSERT_TRUE(dialog().succeeded) << dialog().statusText;
  const std::string path = LocalExportService::exportsOutputPath("Demo", "-web.zip");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  // The picture is used by the cube and by the image, but the sentence names it once, and the log
  // line counted below comes once too.
  const std::string leftOut = "Left out of the export, so the game plays without it: halves.png (not in the library).";
  EXPECT_EQ(dialog().statusText, "Your Web game is ready. Saved to:\n" + path + kWebTail + "\n\n" + leftOut);
  // The notice and the opening sentence are found as two separate labels, so the status is drawn
  // in pieces and not as one text.
  EXPECT_TRUE(recorded(leftOut));
  EXPECT_TRUE(recorded("Your Web game is ready. Saved to:\n" + path));
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusNoticeColor));
  // The run succeeded, but the caution colour takes the place of the success colour and is not
  // shown beside it.
  EXPECT_FALSE(drawnIn(ExportDialog::kStatusSuccessColor));
  EXPECT_EQ(logged("LocalExportService: left out: halves.png (not in the library)"), 1u);

  // xdg-open finds no method for the folder.
  TempDir programs;
  installDialogStandIn(programs.path(), "xdg-open");
  const ScopedEnv pathEnv{"PATH", programs.path().string() + ":" + std::getenv("PATH")};
  const ScopedEnv exitEnv{"ZRV_FAKE_EXIT", "3"};
  const ScopedEnv argumentsEnv{"ZRV_FAKE_ARGS", (programs / "args").string()};
  clickLabel("Open folder");
  const std::string cannotOpen = "Couldn't open the folder \xe2\x80\x94 use Copy path.";
  ASSERT_TRUE(framesUntil([&] { return dialog().statusText == cannotOpen; })) << dialog().statusText;
  EXPECT_EQ(dialogStandInArguments(programs / "args"),
            std::vector<std::string>{"file://" + std::filesystem::path(path).parent_path().string()});
  EXPECT_TRUE(recorded(cannotOpen));
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusNoticeColor));
  EXPECT_TRUE(drawn("Copy path"));
  // The failure replaced the status text, which had named the path, but result is untouched, so
  // the button can still copy it.
  clickLabel("Copy path");
  EXPECT_TRUE(framesUntil([&] { return clipboard() == path; })) << clipboard();
}

// A download link the desktop cannot open (xdg-open exits non-zero) says
// to copy it instead.
TEST_F(ExportDialogGlTest, aCloudLinkTheDesktopCannotOpenSaysToUseCopyLink) {
  TempDir programs;
  installDialogStandIn(programs.path(), "xdg-open");
  const ScopedEnv pathEnv{"PATH", programs.path().string() + ":" + std::getenv("PATH")};
  const ScopedEnv exitEnv{"ZRV_FAKE_EXIT", "4"};
  const ScopedEnv argumentsEnv{"ZRV_FAKE_ARGS", (programs / "args").string()};
  showWithName(ExportService::Platform::mac);
  // As a cloud run's completion leaves the form.
  dialog().localRun = false;
  dialog().finished = dialog().succeeded = true;
  dialog().result = server.baseUrl() + "/download/Demo.zip";
  dialog().statusText = "Export ready. Click the link below to download.";
  clickLabel("Open download link");
  const std::string cannotOpen = "Couldn't open browser \xe2\x80\x94 use Copy link.";
  ASSERT_TRUE(framesUntil([&] { return dialog().statusText == cannotOpen; })) << dialog().statusText;
  // The link reaches xdg-open as it stands in result, in a single argument.
  EXPECT_EQ(dialogStandInArguments(programs / "args"), std::vector<std::string>{dialog().result});
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusNoticeColor));
}

// An exports folder the user may not write: the status says why, with the
// file's path, in the failure colour, and no ZIP is left there.
TEST_F(ExportDialogGlTest, aLocalWebExportIntoAFolderItMayNotWriteSaysWhyInTheFailureColour) {
  serveTemplate(ExportService::Platform::web, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"}}));
  const std::string zip = LocalExportService::exportsOutputPath("Demo", "-web.zip");
  const std::filesystem::path exports = std::filesystem::path(zip).parent_path();
  // Read and execute let the folder be listed and entered, but no file can be created in it. The
  // folder has to exist by now, since permissions throws on a missing one.
  std::filesystem::permissions(exports, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    // The superuser may write in spite of the permission bits. Without this object the export
    // would succeed when the tests run as root, so it spans the whole run.
    const WithoutFileOverride asAUser;
    showWithName(ExportService::Platform::web);
    clickLabel("Export");
    ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 90s)) << dialog().statusText;
    frames(2);
  }
  // Write access is given back before the results are checked, so the folder can be cleaned up
  // whichever of them fail.
  std::filesystem::permissions(exports, std::filesystem::perms::owner_all);
  EXPECT_FALSE(dialog().succeeded);
  EXPECT_EQ(dialog().statusText,
            "Packaging failed: Failed to create the output zip archive: cannot write " + zip + ".tmp: Permission denied.");
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusFailedColor));
  // The folder must be empty altogether: neither the ZIP nor its .tmp file may remain.
  EXPECT_TRUE(std::filesystem::is_empty(exports));
}

// No makensis on the machine: no tools dialog, no download; the ZIP is
// saved and the status says once why there is no installer.
TEST_F(ExportDialogGlTest, aWindowsInstallerWithoutMakensisSavesTheZipAndSaysWhyOnce) {
  serveTemplate(ExportService::Platform::win,
                craftZip({{"ZrvExportedPlayer.exe", "not a program"}, {"runtime/readme.txt", "runtime"}}));
  hideTools({"nsis"});
  showWithName(ExportService::Platform::win);
  dialog().windowsInstaller = true;
  frames(2);
  clickLabel("Export");
  bool toolsShown = false;
  ASSERT_TRUE(framesUntil(
      [&] {
        // The flag is set in whichever frame the tools dialog shows. Looking only after the run
        // would miss a dialog that had opened and closed again.
        toolsShown = toolsShown || tools().isShowing();
        return dialog().finished;
      },
      90s))
      << dialog().statusText;
  EXPECT_FALSE(toolsShown);
  ASSERT_TRUE(dialog().succeeded) << dialog().statusText;
  const std::string zip = LocalExportService::exportsOutputPath("Demo", ".zip");
  // Comparing the whole status also proves that the reason stands in it once.
  EXPECT_EQ(dialog().statusText, "Your Windows game is ready. Saved to:\n" + zip +
                                     "\n\nInstaller skipped: makensis is not installed (Debian package nsis).");
  // Not quite what was asked for: not drawn as a plain success.
  EXPECT_TRUE(recorded("Installer skipped: makensis is not installed (Debian package nsis)."));
  EXPECT_TRUE(drawnIn(ExportDialog::kStatusNoticeColor));
  EXPECT_FALSE(drawnIn(ExportDialog::kStatusSuccessColor));
  const std::vector<std::string> names = unzipListing(zip);
  // The player from the template has been renamed after the app, from ZrvExportedPlayer.exe to
  // Demo.exe.
  EXPECT_TRUE(std::count(names.begin(), names.end(), "Demo.exe"));
  EXPECT_FALSE(std::count(names.begin(), names.end(), "version.json"));
  // A missing makensis must not lead to a tool download, so no request of the run may have touched
  // a tools path.
  for (const StubRequest& request : server.requests()) EXPECT_EQ(request.path.find("/tools"), std::string::npos);
}

TEST_F(PrerequisitesDialogGlTest, afterTheDownloadTheExportFormComesBackWithTheRun) {
  showAndroidReadyToExport();
  clickLabel("Export");
  ASSERT_TRUE(framesUntil([&] { return tools().isShowing(); }));
  // The tool service confirms Debian's apktool; the run starts at once.
  clickLabel("Download & continue");
  // Only the end of the run is awaited, not its success, as this test serves no Android template.
  // What counts is that the run started and its form came back.
  ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 90s)) << dialog().statusText;
  EXPECT_FALSE(tools().isShowing());
  EXPECT_NE(dialog().statusText, "Preparing Android tools...");
  EXPECT_TRUE(dialog().localRun);
  ASSERT_TRUE(framesUntil([&] { return formWindow() && formWindow()->Active; }));
  EXPECT_EQ(ImGui::GetTopMostPopupModal()->Name, std::string("Export \xe2\x80\x94 Android"));
}

}  // namespace

namespace {

std::string pngPicture() {
  // A plain picture of 48 by 48 pixels, encoded by Ogre, gives the template a real PNG for its
  // launcher icon.
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 48, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) image.setColourAt(Ogre::ColourValue(0.2f, 0.6f, 1.0f, 1.0f), x, y, 0);
  }
  return image.encode("png")->getAsString();
}

// The APK through Debian's apktool, zipalign and apksigner for real.
class ExportDialogAndroidGlTest : public ExportDialogGlTest {
 protected:
  void SetUp() override {
    ExportDialogGlTest::SetUp();
    if (HasFatalFailure()) return;
    // A small tree of the kind apktool builds from: the manifest, the strings with the app name,
    // an icon and apktool's own settings file.
    const std::string zip = craftZip({{"AndroidManifest.xml", kTemplateManifest},
                                      {"res/values/strings.xml", stringsXml("  <string name=\"app_name\">T</string>\n")},
                                      {"res/drawable-xxhdpi/ic_launcher.png", pngPicture()},
                                      {"apktool.yml", kTemplateApktoolYml}});
    serveTemplate(ExportService::Platform::android, zip);
  }
  // One Android export with a keystore to generate, protected by `password`.
  void exportWithPassword(const std::string& password) {
    // show leaves the signing mode at 0, a new keystore, so the two password fields typed into
    // below are on screen.
    showWithName(ExportService::Platform::android);
    typeInto("##exportAndroidGenPwd", password);
    typeInto("##exportAndroidConfirmPwd", password);
    clickLabel("Export");
    ASSERT_TRUE(framesUntil([&] { return dialog().finished; }, 180s)) << dialog().statusText;
  }
  std::string certificates(const std::string& apk) {
    // The printed certificate details depend on the signing key, so equal output for two APKs
    // means both were signed with the same one.
    return runProgram("/usr/bin/apksigner", {"verify", "--print-certs", apk}, home.path()).out;
  }
};

TEST_F(ExportDialogAndroidGlTest, aGeneratedKeystoreIsReusedByLaterExportsAndNeverReplaced) {
  exportWithPassword("first-pass");
  ASSERT_TRUE(dialog().succeeded) << dialog().statusText;
  const std::string apk = LocalExportService::exportsOutputPath("Demo", ".apk");
  // The generated keystore lies beside the APK and differs only in its ending: Demo.apk has
  // Demo.p12.
  const std::filesystem::path keystore = std::filesystem::path(apk).replace_extension(".p12");
  EXPECT_EQ(dialog().statusText, "Your Android app is ready. Saved to:\n" + apk);
  ASSERT_TRUE(std::filesystem::exists(keystore));
  const std::string keystoreBytes = readFileText(keystore);
  const std::string certificate = certificates(apk);
  // Had the verification failed, both outputs could be empty and the comparison below would hold
  // for nothing. This makes sure there is a digest to compare.
  ASSERT_NE(certificate.find("certificate SHA-256 digest"), std::string::npos) << certificate;

  exportWithPassword("first-pass");
  ASSERT_TRUE(dialog().succeeded) << dialog().statusText;
  // The keystore is compared byte by byte. A newly made one would have another key and could not
  // update an app that is already installed.
  EXPECT_EQ(readFileText(keystore), keystoreBytes);
  EXPECT_EQ(certificates(apk), certificate);

  // The existing keystore cannot be opened with this password. The export has to fail and leave
  // the file as it is, since replacing it would lose the key of the earlier APKs.
  exportWithPassword("other-pass");
  EXPECT_FALSE(dialog().succeeded);
  // rfind with position 0 looks only at the start, so this asks whether the status begins with the
  // sentence; the signing tool's own words follow it.
  EXPECT_EQ(dialog().statusText.rfind("APK signing failed: ", 0), 0u) << dialog().statusText;
  EXPECT_EQ(readFileText(keystore), keystoreBytes);
  // Both passwords went through the real signing tools, one in runs that succeeded and one in a
  // run that failed, and neither may have reached a log line.
  EXPECT_EQ(logged("first-pass"), 0u);
  EXPECT_EQ(logged("other-pass"), 0u);
}

}  // namespace
