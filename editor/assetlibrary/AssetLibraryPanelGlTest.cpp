// The asset library panel as a user meets it: drawn in a stand-in of the
// workflow's "Asset Library" tab on a whole engine under Xvfb, clicked
// through the UI item recorder, with the asset service a loopback stand-in,
// the desktop's file dialogs scripted and a home of the test's own.
#include "editor/assetlibrary/AssetLibraryPanelGlFixture.h"
#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "testing/DialogProgramStandIn.h"
#include "testing/ProcessReads.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/DataPersist.h"

#include <OgreRenderWindow.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Return;

namespace {

using Panel = AssetLibraryPanel;

// With the tab hidden, no showing of it adds requests, so the running total grows by three list
// requests per event: 3 after set-up, 6 after sign-in, 9 after sign-out.
TEST_F(AssetLibraryPanelGlTest, setUpAndEveryAccountChangeFetchTheThreeServiceLists) {
  tabShown = false;
  settleLists();
  EXPECT_EQ(listPosts(), 3u) << "textures, models and sounds; videos and shaders ask nothing";
  signIn();
  EXPECT_EQ(listPosts(), 6u);
  AuthenticationManager::getInstance().dropSession();
  frames(1);
  settleLists();
  EXPECT_EQ(listPosts(), 9u);
}

// Counts list requests across tab clicks and across hiding and showing the library.
TEST_F(AssetLibraryPanelGlTest, returningToTheTabFetchesAgainAndStayingOrClickingTheShownTabDoesNot) {
  settleLists();
  const std::size_t shownOnce = listPosts();
  EXPECT_EQ(shownOnce, 6u) << "set-up, then the first showing";
  frames(5);
  EXPECT_EQ(listPosts(), shownOnce);
  clickLabel("Textures");
  clickLabel("Materials");
  settleLists();
  EXPECT_EQ(listPosts(), shownOnce) << "the shown tab and Materials fetch nothing";
  // Materials is the tab in view now, so this click is a real change of type and brings the total
  // from 6 to 7.
  clickLabel("Textures");
  settleLists();
  EXPECT_EQ(listPosts(), shownOnce + 1) << "another type fetches its own list";

  // The local folder shown is read again on return.
  clickLabel("Local");
  EXPECT_TRUE(framesUntil([] { return drew("No local textures yet. Click \"Import local Texture...\" below."); }));
  // Written straight to disk after the folder was listed, so the panel can learn of it only by
  // listing again.
  putLocal("textures", "late.png");
  frames(2);
  EXPECT_FALSE(shown("late.png")) << "not read while the tab stays";
  // One frame without the tab is enough for the next drawn frame to count as a return.
  tabShown = false;
  frames(1);
  tabShown = true;
  frames(2);
  EXPECT_TRUE(shown("late.png"));
  settleLists();
  // 6 at first, one for the click on Textures and three for the return make 10; the click on Local
  // asked the service nothing.
  EXPECT_EQ(listPosts(), shownOnce + 4);
}

// The source in use has to stay valid as the account and the type change: losing the account while
// on Cloud falls back to Public, and Videos switches to Local.
TEST_F(AssetLibraryPanelGlTest, sourceButtonsFollowTheAccountAndVideosShowOnlyTheirFolder) {
  settleLists();
  EXPECT_TRUE(shown("Public"));
  EXPECT_TRUE(shown("Local"));
  // Checks `found`, not just visibility: the button is not drawn at all.
  EXPECT_FALSE(target("Cloud").found) << "signed out";
  signIn();
  clickLabel("Cloud");
  // The click is played over frames, so the source and the row of buttons below are awaited
  // together.
  EXPECT_TRUE(framesUntil([this] { return panel->currentSource == Panel::Cloud && shown("Upload..."); })) << "Cloud";
  EXPECT_EQ(panel->currentSource, Panel::Cloud);
  EXPECT_TRUE(shown("Upload..."));
  AuthenticationManager::getInstance().dropSession();
  frames(2);
  EXPECT_EQ(panel->currentSource, Panel::Public);
  EXPECT_FALSE(shown("Cloud"));
  EXPECT_FALSE(shown("Upload..."));

  clickLabel("Videos");
  EXPECT_TRUE(framesUntil([this] { return panel->currentSource == Panel::Local && shown("Import local Video..."); }))
      << "Videos";
  EXPECT_FALSE(shown("Public"));
  EXPECT_FALSE(shown("Local"));
  EXPECT_EQ(panel->currentSource, Panel::Local);
  EXPECT_TRUE(drew("No local videos yet. Click \"Import local Video...\" below."));
  EXPECT_TRUE(shown("Import local Video..."));
}

// The bounds run left, top, right, bottom, so the difference of entries 3 and 1 is the height.
TEST_F(AssetLibraryPanelGlTest, onATouchPlatformTheTabButtonsAre40High) {
  engine->mobile = true;
  frames(2);
  for (const char* label : {"Textures", "Materials", "Public", "Local"}) {
    const auto found = target(label);
    ASSERT_TRUE(found.found) << label;
    EXPECT_FLOAT_EQ(found.bounds[3] - found.bounds[1], 40.0f) << label;
  }
  // Clearing the flag must shrink the buttons again, which shows that the height is chosen while
  // drawing and not fixed when the panel is made.
  engine->mobile = false;
  frames(2);
  EXPECT_LT(target("Textures").bounds[3] - target("Textures").bounds[1], 40.0f);
}

// Covers the loading text, the filter and the different empty texts for an unanswered list, a list
// without matches and a local folder without matches.
TEST_F(AssetLibraryPanelGlTest, searchNarrowsTheGridAndTheEmptyTextsWaitForAnAnswer) {
  // The first answer is late: no empty text before it.
  {
    // The request handler reads `posts` under this same mutex.
    const std::lock_guard<std::mutex> lock(mutex);
    posts["getTextures"] = R"({"textures":["Tree.png","oaktree.jpg","rock.png"]})";
  }
  // Holding back the textures answer by 1.5 seconds leaves time to see the loading text. The panel
  // is then made anew because the first one sent its request during set-up, before this handler
  // was in place.
  server.setHandler([this](const StubRequest& request) {
    StubReply reply = answer(request);
    if (request.body.rfind("action=getTextures", 0) == 0) reply.delay = std::chrono::milliseconds(1500);
    return reply;
  });
  remakePanel();
  // A new window shows from its second frame.
  frames(2);
  EXPECT_TRUE(drew("Loading textures...")) << libraryText();
  EXPECT_FALSE(drew("No textures found"));
  settleLists();
  EXPECT_TRUE(shown("Tree.png"));
  EXPECT_TRUE(shown("rock.png"));

  clickAt(searchBox());
  // Keys typed before the field is active would go nowhere.
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the search box took no keyboard";
  // Matching ignores case and looks anywhere in the name: "TREE" keeps Tree.png and oaktree.jpg
  // and drops rock.png.
  agentType("TREE");
  EXPECT_TRUE(framesUntil([this] { return std::string(panel->searchBuffer) == "TREE" && !shown("rock.png"); }));
  EXPECT_STREQ(panel->searchBuffer, "TREE");
  EXPECT_TRUE(shown("Tree.png"));
  EXPECT_TRUE(shown("oaktree.jpg"));
  EXPECT_FALSE(shown("rock.png"));

  // Typed text is the field's own while it is being edited.
  clickAt(ImVec2(880, 680));
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() == 0; })) << "the search box kept the keyboard";
  // Written directly, which works only now that the field has let go; "zebra" matches none of the
  // three names.
  std::snprintf(panel->searchBuffer, sizeof(panel->searchBuffer), "%s", "zebra");
  EXPECT_TRUE(framesUntil([] { return drew("No textures found"); })) << libraryText();
  // The folder must hold a file here: an empty one would give the "No local textures yet" text
  // instead of the one about matches.
  putLocal("textures", "a.png");
  clickLabel("Local");
  EXPECT_TRUE(framesUntil([] { return drew("No matching local textures."); }))
      << libraryText() << " search: " << panel->searchBuffer;
  EXPECT_FALSE(drew("No textures found"));
}

// Guards the cost of a long list: cells scrolled out of view must neither be drawn nor ask for a
// thumbnail.
TEST_F(AssetLibraryPanelGlTest, aLongListAsksOnlyForTheThumbnailsOfTheRowsInView) {
  std::string names;
  // Builds "0.png","1.png" and so on up to "1999.png", with a comma before each name but the
  // first.
  for (int i = 0; i < 2000; ++i) names += (i ? ",\"" : "\"") + std::to_string(i) + ".png\"";
  // Set-up's own request may already have been answered without names; the first showing of the
  // tab fetches again and gets these.
  replyTo("getTextures", R"({"textures":[)" + names + "]}");
  settleLists();
  frames(2);
  const std::size_t asked = panel->catalog(Panel::Textures).requestedThumbnails.size();
  // Bounded on both sides: zero would pass the upper limit without a single thumbnail having been
  // asked for.
  EXPECT_GT(asked, 0u);
  EXPECT_LT(asked, 100u) << "a page of cells, not the list";
  EXPECT_TRUE(shown("0.png"));
  // Not found at all, rather than found but clipped: the last cell was never submitted.
  EXPECT_FALSE(target("1999.png").found);
}

TEST_F(AssetLibraryPanelGlTest, aSelectedPublicTextureLeavesTheCloudRowsButtonsDisabled) {
  // One reply carries both lists: "textures" fills Public and "my_textures" fills Cloud.
  replyTo("getTextures", R"({"textures":["Tree.png"],"my_textures":["mine.png"],"username":"u1"})");
  signIn();
  clickLabel("Tree.png");
  EXPECT_TRUE(framesUntil([this] { return panel->selectionActive; })) << "Tree.png";
  EXPECT_EQ(panel->selectedName, "Tree.png");
  // Tree.png was picked under Public, so on the Cloud row it must not count as something to delete
  // or download. Picking mine.png there enables both buttons, while "Upload..." needs no
  // selection.
  clickLabel("Cloud");
  ASSERT_TRUE(framesUntil([this] { return shown("Delete") && shown("Download..."); })) << "the cloud rows";
  for (const char* label : {"Delete", "Download..."}) {
    ASSERT_TRUE(shown(label)) << label;
    EXPECT_FALSE(target(label).enabled) << label;
  }
  EXPECT_TRUE(target("Upload...").enabled);
  clickLabel("mine.png");
  EXPECT_TRUE(framesUntil([this] { return target("Delete").enabled && target("Download...").enabled; }));
}

// The right-click menu depends on the type and the source: a public asset can only be downloaded,
// the user's own can also be deleted, a local one opens its folder, and a shader preset has no
// menu.
TEST_F(AssetLibraryPanelGlTest, eachCellOffersTheMenuOfItsKind) {
  replyTo("getModels", R"({"models":["car.obj"]})");
  replyTo("getTextures", R"({"my_textures":["mine.png"],"username":"u1"})");
  putLocal("videos", "clip.mp4");
  signIn();

  struct Case {
    const char* typeTab;
    const char* sourceTab;  // null: none
    const char* cell;
    std::vector<std::string> items;  // top to bottom
  };
  const Case cases[] = {
      {"Models", "Public", "car.obj", {"Download..."}},
      {"Textures", "Cloud", "mine.png", {"Download...", "Delete"}},
      {"Videos", nullptr, "clip.mp4", {"Open Folder", "Delete"}},
      {"Shaders", nullptr, "Blur", {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.cell);
    clickLabel(each.typeTab);
    // Opening the tab lists the schema's presets, which are none here.
    if (std::string(each.typeTab) == "Shaders") panel->catalog(Panel::Shaders).publicList = {"Blur (Screen)"};
    if (each.sourceTab) clickLabel(each.sourceTab);
    clickLabel(each.cell, OgreBites::BUTTON_RIGHT);
    // ImGui names its popup windows "##Popup_" plus an ID, so the menu is found by that prefix.
    // With no popup open the result is an empty list.
    const auto menu = [this] {
      std::vector<std::string> shownItems;
      for (ImGuiWindow* window : GImGui->Windows) {
        if (window->Active && std::string(window->Name).rfind("##Popup_", 0) == 0) shownItems = labelsIn(window);
      }
      return shownItems;
    };
    // An absent menu cannot be waited for, so the shader case goes straight to the check after one
    // more frame.
    if (!each.items.empty()) {
      EXPECT_TRUE(framesUntil([&] { return menu() == each.items; }));
    }
    frames(1);
    const std::vector<std::string> items = menu();
    EXPECT_EQ(items, each.items);
    // The right click also selects the cell, so the menu's actions have an asset to work on.
    if (!each.items.empty()) {
      EXPECT_TRUE(panel->selectionActive);
      EXPECT_EQ(panel->selectedName, each.cell);
    }
    // Closes the menu.
    clickAt(ImVec2(880, 680));
  }
}

// The selection goes as soon as the question is confirmed, without waiting for the reply; a
// refusal then arrives through the error callback.
TEST_F(AssetLibraryPanelGlTest, aConfirmedCloudDeleteClearsTheSelectionAtOnceAndReportsTheServicesRefusal) {
  struct Case {
    const char* reply;
    const char* shown;
  };
  // The service's own text is passed on when there is one; a bare failure gets the general text.
  const Case cases[] = {
      {R"({"success":false,"error":"You do not own this file"})", "You do not own this file"},
      {R"({"success":false})", "Delete failed"},
  };
  replyTo("getTextures", R"({"my_textures":["mine.png"],"username":"u1"})");
  signIn();
  clickLabel("Cloud");
  // The same file serves both rounds, since the service goes on listing mine.png after refusing.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.shown);
    errors.clear();
    replyTo("deleteAsset", each.reply);
    clickLabel("mine.png");
    ASSERT_TRUE(framesUntil([this] { return panel->selectionActive; })) << "mine.png";
    clickLabel("Delete");
    EXPECT_TRUE(framesUntil([this] { return shown("Cancel"); })) << "asks first";
    // The asset's row has a "Delete" button too, so the click names the dialog's window to hit the
    // right one.
    clickIn("Delete asset?##AssetLibrary", "Delete");
    ASSERT_TRUE(framesUntil([this] { return !shown("Cancel"); })) << "the question stayed";
    EXPECT_FALSE(panel->selectionActive) << "at once";
    ASSERT_TRUE(framesUntil([&] { return !errors.empty(); }));
    EXPECT_THAT(errors, ElementsAre(each.shown));
  }
}

TEST_F(AssetLibraryPanelGlTest, aLocalDeleteThatFailsSaysSoAndOneThatWorksRemovesTheFile) {
  putLocal("textures", "a.png");
  putLocal("textures", "b.png");
  settleLists();
  clickLabel("Local");
  clickLabel("a.png");
  clickLabel("Delete");
  clickIn("Delete asset?##AssetLibrary", "Delete");
  // Waits for both the disk and the grid, because the cell disappears only once the list has
  // caught up with the deletion.
  EXPECT_TRUE(framesUntil([this] {
    return !std::filesystem::exists(LocalStorage::getAssetFilePath("textures", "a.png")) && !shown("a.png");
  })) << "a.png stays";
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(std::filesystem::exists(LocalStorage::getAssetFilePath("textures", "a.png")));
  EXPECT_FALSE(shown("a.png"));

  clickLabel("b.png");
  // Removed behind the panel's back while still listed and selected, so the confirmed delete finds
  // nothing to remove. The failure is reported and the selection is cleared all the same.
  std::filesystem::remove(LocalStorage::getAssetFilePath("textures", "b.png"));
  clickLabel("Delete");
  clickIn("Delete asset?##AssetLibrary", "Delete");
  EXPECT_TRUE(framesUntil([this] { return !errors.empty(); })) << "no failure said";
  EXPECT_THAT(errors, ElementsAre("Delete failed"));
  EXPECT_FALSE(panel->selectionActive);
}

// "Open Folder" hands the asset's folder to the desktop; one the desktop
// cannot open (xdg-open exits non-zero) is said, once it has answered.
TEST_F(AssetLibraryPanelGlTest, openFolderSaysWhenTheDesktopCannotOpenTheFolder) {
  putLocal("textures", "a.png");
  settleLists();
  clickLabel("Local");
  clickLabel("a.png");
  TempDir programs;
  installDialogStandIn(programs.path(), "xdg-open");
  // The temporary directory comes first in PATH, so the fake xdg-open is found before a real one;
  // the rest of PATH is kept for other programs.
  const ScopedEnv pathEnv{"PATH", programs.path().string() + ":" + std::getenv("PATH")};
  const ScopedEnv argumentsEnv{"ZRV_FAKE_ARGS", (programs / "args").string()};
  const std::string folder = std::filesystem::path(LocalStorage::getAssetFilePath("textures", "a.png")).parent_path();
  struct Case {
    const char* exitStatus;
    std::vector<std::string> errors;
  };
  const Case cases[] = {{"0", {}}, {"3", {"Could not open folder"}}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.exitStatus);
    errors.clear();
    // The file left by the previous round would end the wait below before this round's program had
    // run.
    std::filesystem::remove(programs / "args");
    const ScopedEnv exitEnv{"ZRV_FAKE_EXIT", each.exitStatus};
    clickLabel("Open Folder");
    // The arguments file shows that the program ran, the cleared flag that the panel has taken in
    // its exit status; an error is reported no earlier than that.
    ASSERT_TRUE(framesUntil([&] { return std::filesystem::exists(programs / "args") && !panel->folderOpening; }));
    EXPECT_EQ(dialogStandInArguments(programs / "args"), std::vector<std::string>{"file://" + folder});
    EXPECT_EQ(errors, each.errors);
  }
}

// Each row fails one check and passes those before it, which pins the order: extension, sign-in,
// quota, then reading the file.
TEST_F(AssetLibraryPanelGlTest, uploadsAreCheckedInOrderBeforeAnythingIsSent) {
  replyTo("uploadTexture", R"({"success":true})");
  const std::string empty = put("empty.png", {});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string path;
    bool signedIn;
    float usedMb;  // of a 100 MB quota; negative: no storage figures
    const char* error;  // null: accepted
  };
  // 1048576 bytes are exactly 1.0 MB. With 99.5 of 100 MB used, 0.5 MB is free and the file does
  // not fit; with 101 used, the free space is shown as 0.0 and not as -1.0.
  const std::vector<std::uint8_t> megabyte(1048576, 7);
  // notes.txt is offered while signed out and still gets the extension error, so that check comes
  // before sign-in. A name without a dot is quoted whole, and one ending in a dot has the
  // extension ".".
  const Case cases[] = {
      {"README", {1}, "", true, -1, "Unsupported file type: README"},
      {"archive.", {1}, "", true, -1, "Unsupported file type: ."},
      {"notes.txt", {1}, "", false, -1, "Unsupported file type: .txt"},
      {"a.png", {1}, "", false, -1, "Sign in to upload assets"},
      {"big.png", megabyte, "", true, 99.5f, "Not enough cloud storage: file is 1.0 MB, 0.5 MB free"},
      {"big.png", megabyte, "", true, 101.0f, "Not enough cloud storage: file is 1.0 MB, 0.0 MB free"},
      {"empty.png", {}, empty, true, -1, "Could not read empty.png"},
      {"x.png", {1, 2, 3}, "", true, 10.0f, nullptr},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The account changes only when a row needs it, and the lists settle before the requests are
    // counted, so a late list request cannot pass for an upload.
    if (each.signedIn != AuthenticationManager::getInstance().isAuthenticated()) {
      if (each.signedIn) {
        signIn();
      } else {
        AuthenticationManager::getInstance().dropSession();
        frames(1);
        settleLists();
      }
    }
    AssetCatalog& textures = panel->catalog(Panel::Textures);
    // A negative figure turns the storage information off, which lets empty.png get past the quota
    // and fail on reading.
    textures.hasStorageInfo = each.usedMb >= 0;
    textures.storageQuotaMb = 100.0f;
    textures.storageUsedMb = each.usedMb;
    // Starts away from Textures and Cloud, so a refused upload can be seen to leave the tabs alone
    // and an accepted one to switch both.
    panel->currentType = Panel::Models;
    panel->currentSource = Panel::Public;
    errors.clear();
    notices.clear();
    const std::size_t before = server.requestCount();
    FileData file;
    file.name = each.name;
    file.data = each.data;
    file.path = each.path;
    panel->uploadFileToCloud(Panel::Textures, file);
    if (each.error) {
      EXPECT_THAT(errors, ElementsAre(each.error));
      EXPECT_EQ(server.requestCount(), before) << "nothing sent";
      EXPECT_EQ(panel->currentType, Panel::Models) << "the tabs stay";
      EXPECT_EQ(panel->currentSource, Panel::Public);
    } else {
      EXPECT_EQ(panel->currentType, Panel::Textures);
      EXPECT_EQ(panel->currentSource, Panel::Cloud);
      ASSERT_TRUE(framesUntil([&] { return !notices.empty(); }));
      EXPECT_THAT(notices, ElementsAre("Uploaded \"x.png\"!"));
      EXPECT_TRUE(errors.empty());
    }
  }

  // One upload at a time for a type: the button says so and a second is refused.
  panel->currentType = Panel::Textures;
  panel->currentSource = Panel::Cloud;
  // Set by hand, so the busy state holds for as long as the checks need it.
  panel->catalog(Panel::Textures).uploading = true;
  frames(2);
  ASSERT_TRUE(shown("Uploading..."));
  EXPECT_FALSE(target("Uploading...").enabled);
  errors.clear();
  FileData second;
  second.name = "y.png";
  second.data = {1};
  panel->uploadFileToCloud(Panel::Textures, second);
  EXPECT_THAT(errors, ElementsAre("Upload already in progress"));
  panel->catalog(Panel::Textures).uploading = false;
}

// The quota is checked on the file's size: a 2 GB file that does not fit is
// refused without being read; one that fits is read and sent whole.
TEST_F(AssetLibraryPanelGlTest, aFileFromAPathIsMeasuredAgainstTheQuotaBeforeItIsRead) {
  replyTo("uploadTexture", R"({"success":true})");
  signIn();
  AssetCatalog& textures = panel->catalog(Panel::Textures);
  textures.hasStorageInfo = true;
  textures.storageQuotaMb = 100.0f;
  textures.storageUsedMb = 10.0f;
  const std::string huge = put("huge.png", {1});
  // Extends the one-byte file to 2147483648 bytes, which is 2048.0 MB, against 100 - 10 = 90.0 MB
  // free.
  std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
  FileData file;
  file.name = "huge.png";
  file.path = huge;
  errors.clear();
  const std::size_t before = server.requestCount();
  const std::uint64_t read = processBytesRead();
  panel->uploadFileToCloud(Panel::Textures, file);
  // The counter covers the whole process, so up to 1 MB is allowed for unrelated reads; reading
  // the file itself would add 2 GB.
  EXPECT_LT(processBytesRead() - read, std::uint64_t{1} << 20);
  EXPECT_THAT(errors, ElementsAre("Not enough cloud storage: file is 2048.0 MB, 90.0 MB free"));
  EXPECT_EQ(server.requestCount(), before);

  file.name = "fits.png";
  file.path = put("fits.png", png(8));
  panel->uploadFileToCloud(Panel::Textures, file);
  ASSERT_TRUE(framesUntil([&] { return !notices.empty(); }));
  EXPECT_THAT(notices, ElementsAre("Uploaded \"fits.png\"!"));
  const std::vector<std::uint8_t> picture = png(8);
  bool whole = false;
  // The picture's bytes must appear in one unbroken run inside a request body.
  for (const StubRequest& request : server.requests()) {
    whole = whole || request.body.find(std::string(picture.begin(), picture.end())) != std::string::npos;
  }
  EXPECT_TRUE(whole);
}

TEST_F(AssetLibraryPanelGlTest, theUploadButtonSendsTheChosenPictureAndAFailedUploadShowsTheServicesText) {
  replyTo("uploadTexture", R"({"success":true})");
  signIn();
  clickLabel("Cloud");
  // The upper-case extension is accepted, and the name keeps its spelling in both the notice and
  // the request.
  const std::string photo = put("photo.PNG", png(8));
  // The dialog's answer has to be set before the click that opens it.
  nextOpen(photo);
  clickLabel("Upload...");
  ASSERT_TRUE(framesUntil([&] { return !notices.empty(); }));
  EXPECT_THAT(notices, ElementsAre("Uploaded \"photo.PNG\"!"));
  bool sent = false;
  for (const StubRequest& request : server.requests()) {
    sent = sent || request.body.find("photo.PNG") != std::string::npos;
  }
  EXPECT_TRUE(sent);

  replyTo("uploadTexture", R"({"success":false,"error":"Name taken"})");
  nextOpen(photo);
  clickLabel("Upload...");
  ASSERT_TRUE(framesUntil([&] { return !errors.empty(); }));
  EXPECT_THAT(errors, ElementsAre("Name taken"));
  // The text has gone out through the error callback and must not stay behind in the catalog as
  // well.
  EXPECT_TRUE(panel->catalog(Panel::Textures).lastMessage.empty());

  // A cancelled dialog does nothing.
  errors.clear();
  notices.clear();
  // An empty path makes the dialog return nothing, as a cancelled one does.
  nextOpen("");
  clickLabel("Upload...");
  frames(5);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(notices.empty());
}

// Walks the import dialog twice: once as a symbolic link with a thumbnail, then as a copy of a
// file that disappears after it was chosen.
TEST_F(AssetLibraryPanelGlTest, theModelImportOffersAThumbnailPreviewsItAndKeepsTheLinkChoice) {
  const std::string glb = TexturedModels::glbWithPicture("car").at("car.glb");
  const std::string model = put("car.glb", std::vector<std::uint8_t>(glb.begin(), glb.end()));
  const std::string picture = put("car.png", png(16));
  settleLists();
  clickLabel("Models");
  clickLabel("Local");
  clickLabel("Import local Model...");
  EXPECT_TRUE(framesUntil([] {
    // ImGui takes the ID from "###" onwards, so the window is found whatever title stands in front
    // of it.
    ImGuiWindow* shownDialog = ImGui::FindWindowByName("###AssetLibraryLocalImport");
    return shownDialog && shownDialog->Active && drawnText(shownDialog).find("Thumbnail(optional)") != std::string::npos;
  })) << "the import dialog";
  ImGuiWindow* dialog = ImGui::FindWindowByName("###AssetLibraryLocalImport");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(drawnText(dialog).find("ImportlocalModel"), std::string::npos)
      << "its title bar reads as the button that opened it: " << drawnText(dialog);
  EXPECT_NE(drawnText(dialog).find("Thumbnail(optional)"), std::string::npos) << drawnText(dialog);
  // The two choosers share one scripted dialog and are told apart by title and filter description.
  EXPECT_CALL(*dialogs, openFile("Select Model", _, _, "Model files")).WillOnce(Return(model));
  clickLabel("Choose Model");
  EXPECT_CALL(*dialogs, openFile("Select Thumbnail", _, _, "Image files")).WillOnce(Return(picture));
  clickLabel("Choose Image");
  EXPECT_TRUE(framesUntil([this] { return panel->localImportDialog.getPreviewTexture() != nullptr; }))
      << "the thumbnail is previewed";
  clickLabel("Symbolic link");
  clickLabel("Import");
  EXPECT_TRUE(framesUntil([this] { return !notices.empty(); })) << "Import";
  EXPECT_THAT(notices, ElementsAre("Imported!"));
  EXPECT_THAT(panel->catalog(Panel::Models).localList, ElementsAre("car.glb"));
  std::string remembered;
  EXPECT_TRUE(DataPersist::LoadPersistText("modelsImportSymlink", remembered));
  // The choice of a link is stored under a key for this type, as "1".
  EXPECT_EQ(remembered, "1");
  EXPECT_TRUE(std::filesystem::is_symlink(LocalStorage::getAssetFilePath("models", "car.glb")));

  // A file that is gone by the time it is imported.
  const std::string vanishing = put("boat.glb", std::vector<std::uint8_t>(glb.begin(), glb.end()));
  clickLabel("Import local Model...");
  // The popup settles where it shows.
  frames(3);
  nextOpen(vanishing);
  clickLabel("Choose Model");
  // Asks for a copy explicitly, since the link was chosen last time; a copy has to read the file,
  // which is then gone.
  clickLabel("Copy to assets dir");
  std::filesystem::remove(vanishing);
  clickLabel("Import");
  EXPECT_TRUE(framesUntil([this] { return !errors.empty(); })) << "Import";
  EXPECT_THAT(errors, ElementsAre("\"boat.glb\" was not imported: Cannot be read"));
  // Still the notice from the first import.
  EXPECT_THAT(notices, ElementsAre("Imported!")) << "no second notice";
}

// Saving reports success only for a non-empty body, and neither a failed nor a cancelled export
// leaves anything in the output folder.
TEST_F(AssetLibraryPanelGlTest, downloadSavesTheServedBytesWholeOrReportsAFailure) {
  replyTo("getTextures", R"({"textures":["Rock.PNG","Empty.png"]})");
  serve("/editor/textures/Rock.PNG", "rock bytes");
  serve("/editor/textures/Empty.png", "");
  settleLists();
  const std::string target = (home / "out" / "Rock.PNG").string();
  // The suggested name keeps its capitals, while the filter is built from the lower-case
  // extension.
  EXPECT_CALL(*dialogs, saveFile("Export Texture", "Rock.PNG", std::vector<std::string>{"*.png"}, "Texture file"))
      .WillOnce(Return(target));
  clickLabel("Rock.PNG", OgreBites::BUTTON_RIGHT);
  clickLabel("Download...");
  ASSERT_TRUE(framesUntil([&] { return !notices.empty() || !errors.empty(); }));
  EXPECT_THAT(notices, ElementsAre("Exported!"));
  std::vector<std::uint8_t> written;
  ASSERT_TRUE(FileManager::readBinaryFile(target, written));
  EXPECT_EQ(std::string(written.begin(), written.end()), "rock bytes");

  notices.clear();
  const std::string emptyTarget = (home / "out" / "Empty.png").string();
  EXPECT_CALL(*dialogs, saveFile(_, "Empty.png", _, _)).WillOnce(Return(emptyTarget));
  // The service answers 200 with no bytes for this name, and that counts as a failure: the chosen
  // path is not created.
  panel->exportAsset(Panel::Textures, "Empty.png", false, false);
  ASSERT_TRUE(framesUntil([&] { return !notices.empty() || !errors.empty(); }));
  EXPECT_THAT(errors, ElementsAre("Export failed"));
  EXPECT_FALSE(std::filesystem::exists(emptyTarget));
  for (const auto& entry : std::filesystem::directory_iterator(home / "out")) {
    EXPECT_EQ(entry.path().filename(), "Rock.PNG") << "no part file is left";
  }

  errors.clear();
  // Taken before the cancelled dialog: without a target path no download may even start.
  const std::size_t before = server.requestCount();
  EXPECT_CALL(*dialogs, saveFile(_, "Rock.PNG", _, _)).WillOnce(Return(std::nullopt));
  panel->exportAsset(Panel::Textures, "Rock.PNG", false, false);
  frames(10);
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(notices.empty());

  // A name without an extension gets no filter.
  EXPECT_CALL(*dialogs, saveFile(_, "README", std::vector<std::string>{}, _)).WillOnce(Return(std::nullopt));
  panel->exportAsset(Panel::Textures, "README", false, false);

  // A local asset is copied from the local folder at once.
  putLocal("textures", "mine.png");
  const std::string localTarget = (home / "out" / "mine.png").string();
  EXPECT_CALL(*dialogs, saveFile(_, "mine.png", _, _)).WillOnce(Return(localTarget));
  panel->exportAsset(Panel::Textures, "mine.png", false, true);
  // Checked without running a frame, because a local copy is finished when the call returns.
  EXPECT_THAT(notices, ElementsAre("Exported!"));
  std::vector<std::uint8_t> copied;
  ASSERT_TRUE(FileManager::readBinaryFile(localTarget, copied));
  EXPECT_EQ(copied, png(4));
}

// Looks at the rendered window itself, since the item recorder knows labels and places but not
// what is painted in a cell.
TEST_F(AssetLibraryPanelGlTest, soundCellsWithoutAThumbnailShowTheSoundIcon) {
  replyTo("getSounds", R"({"sounds":["beep.wav"]})");
  settleLists();
  clickLabel("Sounds");
  settleLists();
  ASSERT_TRUE(framesUntil([this] { return shown("beep.wav"); })) << "the sound's cell";
  ASSERT_TRUE(panel->getSoundIconTexture());
  const auto cell = target("beep.wav");
  ASSERT_TRUE(cell.found && cell.visible);
  Ogre::ColourValue seen;
  // Until a frame drawn since shows the icon.
  framesUntil([&] {
    // Reads the pixel in the middle of the cell. The tolerance of 0.08 is about 20 steps of 255
    // around 120, 200, 255; the wait's result is ignored so that the checks below print the colour
    // actually seen.
    seen = GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(cell.center.x),
                                 static_cast<unsigned>(cell.center.y));
    return std::fabs(seen.r - 120 / 255.0f) < 0.08f && std::fabs(seen.g - 200 / 255.0f) < 0.08f &&
           std::fabs(seen.b - 1.0f) < 0.08f;
  });
  // The speaker's light blue.
  EXPECT_NEAR(seen.r, 120 / 255.0f, 0.08f);
  EXPECT_NEAR(seen.g, 200 / 255.0f, 0.08f);
  EXPECT_NEAR(seen.b, 1.0f, 0.08f);
}

// Destroys the panel with a delete in flight, then lets the reply and two account changes arrive;
// callbacks that still reached it would show up as an error or as new list requests.
TEST_F(AssetLibraryPanelGlTest, anAccountChangeOrADeleteReplyAfterThePanelIsGoneTouchesNothing) {
  replyTo("getTextures", R"({"my_textures":["mine.png"],"username":"u1"})");
  signIn();
  clickLabel("Cloud");
  clickLabel("mine.png");
  clickLabel("Delete");
  // Delays the refusal by 300 ms, so the panel is gone before it comes. Other requests are
  // answered as usual.
  server.setHandler([this](const StubRequest& request) {
    StubReply reply = answer(request);
    if (request.body.rfind("action=deleteAsset", 0) == 0) {
      reply = StubReply::text(200, R"({"success":false,"error":"late"})");
      reply.delay = std::chrono::milliseconds(300);
    }
    return reply;
  });
  clickIn("Delete asset?##AssetLibrary", "Delete");
  panel.reset();
  // Counted after the panel is destroyed, so any list request from here on would come from
  // something that outlived it.
  const std::size_t lists = listPosts();
  // The late reply arrives and is polled.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  while (std::chrono::steady_clock::now() < until) frames(1);
  // Fires the event directly, then goes through the manager as well, so a listener left registered
  // would be called in either case.
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::AuthenticationChanged,
                                             std::make_shared<ZrvEvent>(ZrvEventEnum::AuthenticationChanged), true);
  AuthenticationManager::getInstance().dropSession();
  frames(10);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(listPosts(), lists);
  // Without proof that the delete was sent, the silence checked above would mean nothing.
  bool deleteSent = false;
  for (const StubRequest& request : server.requests()) {
    deleteSent = deleteSent || request.body.rfind("action=deleteAsset", 0) == 0;
  }
  EXPECT_TRUE(deleteSent);
}

}  // namespace
