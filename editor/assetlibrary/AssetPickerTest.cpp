// The properties panel's asset pickers used as a user does: rows of the
// panel's registry drawn in the test's frames, popups opened and cells
// clicked, with a loopback stand-in as the asset service, scripted file
// dialogs and a temporary home.
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/MediaFilePickers.h"
#include "editor/assetlibrary/ModelFilePicker.h"
#include "editor/attributes/PickerPopupTestFixture.h"
#include "testing/FakeFileDialogs.h"
#include "testing/ProcessReads.h"
#include "testing/StubHttpServer.h"
#include "testing/TexturedModels.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"
#include "utils/storage/LocalStorage.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Invoke;

namespace {

namespace fs = std::filesystem;
using Patterns = std::vector<std::string>;

// Everything outside the editor is scripted here: the server answers the client, the dialogs
// answer the pickers, and the account starts signed out. The inherited helpers draw frames and
// press controls. A test usually sets the list body, loads elements, builds a row body and opens
// its popup, then polls until the catalog has its list before it presses a cell, because cells
// come from that list.
class AssetPickerTest : public PickerPopupTest {
 protected:
  void SetUp() override {
    PickerPopupTest::SetUp();
    // pollFrames and settle dereference the client unchecked. A fatal failure in SetUp keeps the
    // test body from running, so they never meet a null one.
    ASSERT_NE(engine->getHttpClient(), nullptr);
    // The account manager is a singleton and outlives a test. A session left signed in would show
    // the "My ..." tab to a test that expects it missing, so the session is dropped both here and
    // in TearDown.
    AuthenticationManager::getInstance().dropSession();
    server.setHandler([this](const StubRequest& request) { return answer(request); });
    FileDialogUtils::setBackend(dialogs);
    // Every dialog "chooses" the next scripted path and records what it offered.
    ON_CALL(*dialogs, openFile(_, _, _, _))
        .WillByDefault(Invoke([this](const std::string& title, const std::string&, const Patterns& patterns,
                                     const std::string&) -> std::optional<std::string> {
          // Recorded before the script is consulted, so a dialog that ends up choosing nothing
          // still shows its title and patterns to the test.
          offered.emplace_back(title, patterns);
          // An empty script plays the user cancelling the dialog. Tests that only look at what a
          // dialog offers rely on this: nothing gets uploaded or imported.
          if (chosen.empty()) return std::nullopt;
          // Copied out before the erase, which would leave a reference to the first element
          // pointing at something else.
          std::string path = chosen.front();
          chosen.erase(chosen.begin());
          return path;
        }));
  }
  void TearDown() override {
    // Late requests get no handler: it reads members that go before the server.
    server.setHandler(nullptr);
    // The backend is set process-wide and its action captures this fixture, so it must be taken
    // out before the fixture goes.
    FileDialogUtils::setBackend(nullptr);
    AuthenticationManager::getInstance().dropSession();
    PickerPopupTest::TearDown();
  }

  // The stand-in service: lists by action, uploads and deletes accepted,
  // no thumbnails.
  StubReply answer(const StubRequest& request) {
    // Requests are answered while the test goes on, and serveList may be replacing listBody at
    // that moment. Both sides take this mutex.
    std::lock_guard lock(serviceMutex);
    if (request.method != "POST") return StubReply::text(404, "");
    // The position 0 makes rfind a prefix test. Whatever list is asked for gets the same body, so
    // a test has to serve the keys its own picker reads, such as "models" and "my_models" for
    // models.
    if (request.body.rfind("action=get", 0) == 0) return StubReply::text(200, listBody);
    // Nothing is stored: after an accepted upload or deletion a new list request still gets the
    // old listBody.
    return StubReply::text(200, R"({"success": true})");
  }
  // Counts for requests answered from now on. A list the catalog has already loaded is not changed
  // by it, so tests call this before they open the popup.
  void serveList(const std::string& body) {
    std::lock_guard lock(serviceMutex);
    listBody = body;
  }
  // Searches the whole body, so it finds form fields and the parts of a multipart upload alike. A
  // request counts once the server has received it, even if its reply has not yet been polled by
  // the client.
  std::vector<StubRequest> posts(const std::string& fragment) const {
    std::vector<StubRequest> found;
    for (const StubRequest& request : server.requests()) {
      if (request.method == "POST" && request.body.find(fragment) != std::string::npos) found.push_back(request);
    }
    return found;
  }
  // Frames with the client polled, as the editor's loop does, until `done`
  // or ten seconds.
  bool pollFrames(const std::function<void()>& body, const std::function<bool()>& done) {
    // The steady clock keeps a change of the system time from cutting the wait short or stretching
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Polled before drawing, so that a reply delivered here is already visible in the frame that
      // follows.
      engine->getHttpClient()->pollEvents(14);
      frame(body);
    }
    // If `done` holds on entry the loop never runs, and this is then the one frame drawn. Either
    // way the tracker's records belong to a frame drawn after the condition came true.
    frame(body);
    return true;
  }
  // A while of polled frames, so that a request that should not go out
  // would have been seen.
  void settle(const std::function<void()>& body) {
    // Unlike pollFrames this never ends early, which is what a test needs to show that something
    // did not happen or happened no more than so many times.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      engine->getHttpClient()->pollEvents(14);
      frame(body);
    }
  }
  AssetPickerBase* pickerFor(const std::string& schema) {
    // The cast gives null when the attribute's type is served by something that is no asset
    // picker.
    return dynamic_cast<AssetPickerBase*>(panel->dispatchFor(schemaAttribute(schema)));
  }
  // The picker of the attribute named "picture".
  AssetPickerBase* picture() { return pickerFor(R"(name="picture" type="picture")"); }
  // Presses the control drawn under `label` in the window `title`.
  void pressIn(const char* title, const std::string& label, const std::function<void()>& body) {
    // Brings the records up to date: the search below accepts only items seen in the current
    // frame.
    frame(body);
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    ASSERT_NE(window, nullptr) << title;
    const ZrvImguiUiTracker::ItemRecord* found = nullptr;
    for (const auto& record : tracker.getRecords()) {
      // All three must match: the label may recur in another window, and the tracker also holds
      // records of items last drawn in earlier frames.
      if (record.label == label && record.windowId == window->ID &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        found = &record;
      }
    }
    ASSERT_NE(found, nullptr) << label;
    clickAt(ImVec2((found->rectMin.x + found->rectMax.x) / 2, (found->rectMin.y + found->rectMax.y) / 2), body);
    // The click is handled while the body is drawn; one more frame shows what it led to.
    frame(body);
  }
  // The cell drawn for `file` in the last frame: found, and checked.
  bool cellDrawn(const std::string& file) { return drawn(file) != nullptr; }
  // False for a cell that is not drawn as well as for one that is drawn unchecked. A test that
  // expects false should first make sure the cell is there.
  bool cellChecked(const std::string& file) {
    const auto* record = drawn(file);
    return record && (record->statusFlags & ZrvImguiUiTracker::kStatusChecked);
  }
  bool tabDrawn(const std::string& label) { return drawn(label) != nullptr; }
  // pugixml returns an empty string for a missing attribute, so "" means absent or empty.
  std::string valueOf(const std::string& element, const std::string& attribute) {
    return named(element).attribute(attribute.c_str()).value();
  }
  // Writes straight into the local asset folder, past the import code. The three bytes are no
  // picture; tests that need a real one encode a PNG.
  static void putLocal(const std::string& assetKey, const std::string& name) {
    ASSERT_TRUE(FileManager::writeBinaryFile(LocalStorage::getAssetFilePath(assetKey, name), {1, 2, 3}));
  }

  StubHttpServer server;
  // Initialised from the server's address, so it has to stay declared after the server.
  ServiceAt service{server.baseUrl()};
  // Puts the cache below the temporary home, so that no test finds what another run or the user's
  // own editor cached.
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  // NiceMock, because most dialogs are opened without an expectation and would otherwise each
  // print a warning.
  std::shared_ptr<::testing::NiceMock<FakeDialogs>> dialogs = std::make_shared<::testing::NiceMock<FakeDialogs>>();
  std::vector<std::pair<std::string, Patterns>> offered;
  std::vector<std::string> chosen;
  std::mutex serviceMutex;
  // The list of a service without textures. It names no user and no uploads, so tests of the "My
  // ..." tabs serve a body of their own.
  std::string listBody = R"({"textures": []})";
};

constexpr const char* kPicture = R"(type="picture")";
// Two elements with the same attribute, so that a value written into the wrong one can be seen.
constexpr const char* kTwoCubes = R"(<Cube id="1" name="a"/><Cube id="2" name="b"/>)";

TEST_F(AssetPickerTest, aPicturePickerAsksForTheListOncePerOpeningAndReopensOnTheTabUsedLast) {
  load(kTwoCubes);
  const auto body = row("a", "picture", kPicture);
  open(body);
  // Waits for the request to reach the server, not for the list. The tabs checked next do not
  // depend on any names having come back.
  ASSERT_TRUE(pollFrames(body, [&] { return posts("action=getTextures").size() == 1; }));
  EXPECT_TRUE(tabDrawn("Texture"));
  EXPECT_TRUE(tabDrawn("Local"));
  EXPECT_FALSE(tabDrawn("My Textures")) << "signed out";

  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  // The next frame submits the tab; ImGui lays a new tab out a frame later.
  frame(body);
  frame(body);
  EXPECT_TRUE(tabDrawn("My Textures")) << "after the sign-in";
  // Visits two more tabs before closing. Should either visit send another getTextures, the count
  // of 2 after the second opening would be exceeded.
  press("My Textures", body);
  frame(body);
  EXPECT_TRUE(drawn("Upload Texture...") != nullptr);
  press("Local", body);
  frame(body);
  EXPECT_TRUE(drawn("Import local Texture...") != nullptr);
  escape(body);
  EXPECT_FALSE(isOpen("picture"));

  open(body);
  // A wait for the second request would end as soon as it came and miss a third. Settling gives a
  // surplus request time to show.
  settle(body);
  EXPECT_EQ(posts("action=getTextures").size(), 2u) << "one list request per opening";
  EXPECT_TRUE(drawn("Import local Texture...") != nullptr) << "reopened on the Local tab";
  EXPECT_EQ(picture()->getActiveTab(), 2);
}

TEST_F(AssetPickerTest, theVideoPickerOpensOnLocalAndSendsNothing) {
  load(R"(<Video id="1" name="v"/>)");
  const auto body = row("v", "file", R"(type="videoFilePicker")");
  open(body);
  settle(body);
  // Counts requests of any method, so a thumbnail fetch would fail this as much as a list request.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(tabDrawn("Local"));
  EXPECT_FALSE(tabDrawn("Video"));
  EXPECT_TRUE(drawn("Import local Video...") != nullptr);
  // The popup's window is named after the picker and the attribute it edits, here "file".
  const std::vector<std::string> lines = linesOf("VideoFilePicker##file");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "No local videos yet. Click \"Import local Video...\" below."),
            lines.end());
}

// Imports link the user's originals, gigabytes each: a media picker's Local
// tab draws a 2 GB video, sound or model without reading it, at every
// opening.
TEST_F(AssetPickerTest, theLocalTabDrawsHugeLinkedFilesWithoutReadingThem) {
  load(R"(<Sound id="2" name="s"/><Video id="3" name="v"/><Model id="4" name="m"/>)");
  const struct {
    const char* element;
    const char* attribute;
    const char* schema;
    const char* assetKey;
    const char* file;
  } cases[] = {
      {"v", "file", R"(type="videoFilePicker")", "videos", "huge.mp4"},
      {"s", "file", R"(type="soundFilePicker")", "sounds", "huge.wav"},
      {"m", "fileName", R"(type="modelFilePicker")", "models", "huge.fbx"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.file);
    const fs::path original = home / "originals" / each.file;
    fs::create_directories(original.parent_path());
    std::ofstream(original) << "not a picture";
    // Growing the file leaves a hole where the file system supports sparse files, so 2 << 30 =
    // 2,147,483,648 bytes take next to no disk space or time.
    fs::resize_file(original, std::uintmax_t{2} << 30);
    // The stored name is compared as well: it equals the file name only while that name is still
    // free in the asset folder.
    ASSERT_EQ(LocalStorage::importAsset(each.assetKey, original.string(), each.file, nullptr, true), each.file);
    const auto body = row(each.element, each.attribute, each.schema);
    for (int opening = 0; opening < 2; ++opening) {
      // Taken anew for each opening, after the import, so whatever the import itself read is not
      // counted against drawing.
      const std::uint64_t before = processBytesRead();
      double slowestMs = 0;
      // Wraps the row's body to keep the longest single draw. The time is only reported, since a
      // limit in milliseconds would depend on the machine.
      const auto timed = [&] {
        const auto start = std::chrono::steady_clock::now();
        body();
        slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - start).count());
      };
      open(timed);
      // Pressing is skipped when the popup already shows Local, as the video picker does from its
      // first opening.
      if (!cellDrawn(each.file)) press("Local", timed);
      frame(timed);
      ASSERT_TRUE(cellDrawn(each.file)) << "opening " << opening;
      const std::uint64_t read = processBytesRead() - before;
      // The counter covers the whole process, so the limit is not zero but 256 << 10 = 262,144
      // bytes. That is 1/8192 of the file: reading even a small share of it would fail.
      EXPECT_LT(read, std::uint64_t{256} << 10) << "opening " << opening;
      // Ends up in the test report under a key such as "videos_opening0_bytesRead", one per asset
      // type and opening.
      RecordProperty(std::string(each.assetKey) + "_opening" + std::to_string(opening) + "_bytesRead",
                     std::to_string(read));
      RecordProperty(std::string(each.assetKey) + "_opening" + std::to_string(opening) + "_slowestDrawMs",
                     std::to_string(slowestMs));
      escape(body);
    }
  }
}

TEST_F(AssetPickerTest, theSearchKeepsItsTextAcrossTabsAndOpenings) {
  serveList(R"({"textures": ["rock.png", "sand.png"]})");
  putLocal("textures", "tree.png");
  load(kTwoCubes);
  const auto body = row("a", "picture", kPicture);
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return picture()->catalog()->listLoaded; }));
  EXPECT_TRUE(cellDrawn("rock.png") && cellDrawn("sand.png")) << "an empty search lists everything";
  // Upper case on purpose: "RO" has to find "rock.png", so the match ignores case. Neither
  // "sand.png" nor the local "tree.png" contains "ro".
  search("RO", body);
  EXPECT_TRUE(cellDrawn("rock.png"));
  EXPECT_FALSE(cellDrawn("sand.png"));
  press("Local", body);
  // The local folder does hold a file, so this line, rather than the one for an empty folder,
  // proves the search text was carried over to the other tab.
  const std::vector<std::string> lines = linesOf("PicturePicker##picture");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "No matching local textures."), lines.end());
  escape(body);
  open(body);
  press("Texture", body);
  ASSERT_TRUE(pollFrames(body, [&] { return cellDrawn("rock.png"); }));
  EXPECT_FALSE(cellDrawn("sand.png")) << "the search stays";
}

// Three sources, three forms: a public asset is its bare name, an upload is "ann/tree.png", a
// local file is "local:rock.png". The same file name exists as a public and as a local asset, so
// the prefix is all that tells the two apart.
TEST_F(AssetPickerTest, eachTabWritesItsOwnFormOfTheNameAndOnlyTheMatchingCellIsSelected) {
  serveList(R"({"textures": ["rock.png", "abcdefghijklmnopqrst.png"], "my_textures": ["tree.png"],
                "username": "ann"})");
  putLocal("textures", "rock.png");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  load(kTwoCubes);
  const auto body = row("a", "picture", kPicture);
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return picture()->catalog()->listLoaded; }));

  // Empties the log of runtime calls, so that the check below sees just those caused by the press.
  takeCalls();
  press("rock.png", body);
  EXPECT_EQ(valueOf("a", "picture"), "rock.png");
  EXPECT_THAT(takeCalls(), ElementsAre(call(idOf(named("a")), "picture", "string:rock.png")))
      << "the running game gets the value too";
  const std::vector<std::string> lines = linesOf("PicturePicker##picture");
  const auto shows = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  // The name has 20 letters before its extension. Finding "abcdefghij.. " and not "abcdefghijk"
  // pins the cut to exactly 10 bytes.
  EXPECT_TRUE(shows("abcdefghij.. ")) << "a 20-byte name shows its first 10 bytes and \"..\"";
  EXPECT_FALSE(shows("abcdefghijk"));

  press("My Textures", body);
  press("tree.png", body);
  EXPECT_EQ(valueOf("a", "picture"), "ann/tree.png");
  // The session stays signed in, so the tab remains; only the prefix is lost. The value must then
  // be "tree.png" and not "/tree.png".
  picture()->catalog()->username.clear();
  press("tree.png", body);
  EXPECT_EQ(valueOf("a", "picture"), "tree.png") << "without a user name, the bare name";

  press("Local", body);
  press("rock.png", body);
  EXPECT_EQ(valueOf("a", "picture"), "local:rock.png");
  EXPECT_TRUE(cellChecked("rock.png"));
  press("Texture", body);
  frame(body);
  // Has to come first, as cellChecked is also false for a cell that is not drawn.
  ASSERT_TRUE(cellDrawn("rock.png"));
  EXPECT_FALSE(cellChecked("rock.png")) << "the public rock.png is another asset";
}

// Cancel goes back to the value at the opening, not to the previous click: start, one, two, Cancel
// gives start.png. After one.png was kept with Escape, the next opening begins at one.png, and
// Cancel must return there; a value remembered from the first opening would bring back start.png.
TEST_F(AssetPickerTest, cancelRestoresTheValueOfTheLatestOpening) {
  serveList(R"({"textures": ["one.png", "two.png"]})");
  load(R"(<Cube id="1" name="a" picture="start.png"/>)");
  const auto body = row("a", "picture", kPicture);
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return picture()->catalog()->listLoaded; }));
  press("one.png", body);
  press("two.png", body);
  EXPECT_EQ(valueOf("a", "picture"), "two.png");
  press("Cancel", body);
  EXPECT_EQ(valueOf("a", "picture"), "start.png");

  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return cellDrawn("one.png"); }));
  press("one.png", body);
  escape(body);
  EXPECT_EQ(valueOf("a", "picture"), "one.png") << "Escape keeps the value";
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return cellDrawn("two.png"); }));
  press("two.png", body);
  press("Cancel", body);
  EXPECT_EQ(valueOf("a", "picture"), "one.png") << "the value at the second opening";
}

// One picker serves the attribute in both elements, and the popup may be closed or moved to
// another element before the reply arrives. The result is therefore held as a pending selection
// together with its target, and written when the popup next opens on that target.
TEST_F(AssetPickerTest, anUploadIsSelectedOnlyInTheAttributeAndElementThatStartedIt) {
  serveList(R"({"textures": [], "my_textures": [], "username": "ann"})");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  load(kTwoCubes);
  const fs::path file = home / "x.png";
  ASSERT_TRUE(FileManager::writeBinaryFile(file.string(), {1, 2, 3}));
  // History is on so that canUndo can reveal a write into b, even one that left the value looking
  // the same.
  store->setHistoryEnabled(true);
  store->resetHistory();
  const auto inA = row("a", "picture", kPicture);
  const auto inB = row("b", "picture", kPicture);
  AssetPickerBase* picker = picture();

  open(inA);
  ASSERT_TRUE(pollFrames(inA, [&] { return picker->catalog()->listLoaded; }));
  press("My Textures", inA);
  chosen = {file.string()};
  press("Upload Texture...", inA);
  // Closed before pollFrames runs the client again, so the reply finds no popup open and has to be
  // kept as pending.
  escape(inA);
  ASSERT_TRUE(pollFrames(inA, [&] { return !picker->getPendingSelection().value.empty(); }));
  EXPECT_EQ(picker->getPendingSelection().value, "ann/x.png");
  EXPECT_EQ(posts("uploadTexture").size(), 1u);

  open(inB);
  escape(inB);
  // Turns edits still waiting into a history step; without it canUndo could miss a write made just
  // now.
  store->flushHistory();
  EXPECT_EQ(valueOf("b", "picture"), "");
  EXPECT_FALSE(store->canUndo()) << "nothing was written into b";

  open(inA);
  EXPECT_EQ(valueOf("a", "picture"), "ann/x.png");
  // Using the selection also clears it, so a later opening cannot write it a second time over
  // another choice.
  EXPECT_TRUE(picker->getPendingSelection().value.empty());
  escape(inA);
  store->setHistoryEnabled(false);
  store->clearHistoryState();
}

// As in the library panel: the chosen file is measured against the quota
// before it is read, so a 2 GB file that does not fit is refused unread.
TEST_F(AssetPickerTest, anUploadOverTheQuotaIsRefusedWithoutReadingTheFile) {
  serveList(R"({"textures": [], "my_textures": [], "username": "ann"})");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  load(kTwoCubes);
  const fs::path huge = home / "huge.png";
  ASSERT_TRUE(FileManager::writeBinaryFile(huge.string(), {1}));
  fs::resize_file(huge, std::uintmax_t{2} << 30);
  const auto inA = row("a", "picture", kPicture);
  AssetPickerBase* picker = picture();
  open(inA);
  ASSERT_TRUE(pollFrames(inA, [&] { return picker->catalog()->listLoaded; }));
  press("My Textures", inA);
  AssetCatalog& textures = *picker->catalog();
  // Set by hand after the list has loaded, because the served body carries no storage figures.
  // This leaves 100 - 10 = 90 MB free.
  textures.hasStorageInfo = true;
  textures.storageUnlimited = false;
  textures.storageQuotaMb = 100.0f;
  textures.storageUsedMb = 10.0f;
  // Read as late as possible, so that loading the list and drawing the popup do not count.
  const std::uint64_t read = processBytesRead();
  chosen = {huge.string()};
  press("Upload Texture...", inA);
  // 1 << 20 is 1,048,576 bytes, 1/2048 of the file; the rest of the process may read that much
  // while the button is pressed.
  EXPECT_LT(processBytesRead() - read, std::uint64_t{1} << 20);
  // The size comes from the file's length: 2,147,483,648 / 1,048,576 = 2048.0 MB.
  EXPECT_EQ(textures.lastMessage, "Not enough cloud storage: file is 2048.0 MB, 90.0 MB free");
  settle(inA);
  EXPECT_TRUE(posts("uploadTexture").empty());
  EXPECT_FALSE(textures.uploading);
  escape(inA);
}

// The counterpart of an upload waiting for its element: there the target still exists and the
// selection is kept when another element is opened. Here undo has removed the target, so the next
// opening must discard the selection instead of writing it into the element now shown.
TEST_F(AssetPickerTest, anUploadWhoseElementWasUndoneAwayIsDropped) {
  serveList(R"({"textures": [], "my_textures": [], "username": "ann"})");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  load(R"(<Cube id="1" name="keep"/>)");
  // Feeds the snapshot's XML back into the store, so that an undo really changes the document the
  // test looks at.
  store->setOnSnapshotApplied([this](const std::string& xml) { store->updateSourceFile(xml); });
  store->setHistoryEnabled(true);
  // The history starts with "keep" alone. Adding "a" below then becomes a step of its own, which
  // one undo takes back.
  store->resetHistory();
  pugi::xml_document added;
  ASSERT_TRUE(added.load_string(R"(<Cube id="5" name="a"/>)"));
  pugi::xml_node parent = root();
  store->appendCopy(parent, added.first_child());
  store->flushHistory();
  const fs::path file = home / "x.png";
  ASSERT_TRUE(FileManager::writeBinaryFile(file.string(), {1, 2, 3}));
  const auto inA = row("a", "picture", kPicture);
  AssetPickerBase* picker = picture();
  open(inA);
  ASSERT_TRUE(pollFrames(inA, [&] { return picker->catalog()->listLoaded; }));
  press("My Textures", inA);
  chosen = {file.string()};
  press("Upload Texture...", inA);
  escape(inA);
  ASSERT_TRUE(pollFrames(inA, [&] { return !picker->getPendingSelection().value.empty(); }));

  ASSERT_TRUE(store->undo());
  // Makes sure the target is gone; otherwise the checks at the end would pass for the wrong
  // reason.
  ASSERT_FALSE(named("a"));
  const auto inKeep = row("keep", "picture", kPicture);
  open(inKeep);
  escape(inKeep);
  // Tidied up before the last checks. The callback captures this fixture, so it is removed from
  // the store too.
  store->setHistoryEnabled(false);
  store->clearHistoryState();
  store->setOnSnapshotApplied(nullptr);
  EXPECT_TRUE(picker->getPendingSelection().value.empty());
  EXPECT_EQ(valueOf("keep", "picture"), "");
}

TEST_F(AssetPickerTest, anImportSelectsTheStoredNameAndACancelledImportImportsNothing) {
  // Occupies the name the import wants, which forces the stored name to differ from the chosen
  // file's: "rock.png" becomes "rock (2).png". The attribute must receive the stored name, or it
  // would point at the older file.
  putLocal("textures", "rock.png");
  load(kTwoCubes);
  const fs::path file = home / "rock.png";
  // The dialog takes only a picture: one that is not is refused unimported.
  std::vector<std::uint8_t> png;
  // 2 x 2 pixels with 4 bytes each make the 16 bytes.
  ASSERT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(16, 7), 2, 2, png));
  ASSERT_TRUE(FileManager::writeBinaryFile(file.string(), png));
  const auto body = row("a", "picture", kPicture);
  AssetPickerBase* picker = picture();
  open(body);
  press("Local", body);
  press("Import local Texture...", body);
  frame(body);
  chosen = {file.string()};
  pressIn("###PictureLocalImportModal", "Choose Image", body);
  pressIn("###PictureLocalImportModal", "Copy to assets dir", body);
  pressIn("###PictureLocalImportModal", "Import", body);
  frame(body);
  EXPECT_EQ(picker->getImportStatus(), "Imported!");
  const std::string stored = valueOf("a", "picture");
  EXPECT_EQ(stored, "local:rock (2).png");
  // Drops the 6 characters of "local:", since cells are labelled with the bare file name.
  EXPECT_TRUE(cellChecked(stored.substr(6)));

  const std::size_t before = picker->catalog()->localList.size();
  // The status still reads "Imported!" from before. Ending up empty after Cancel shows that the
  // old message does not linger as if it were the outcome of this dialog.
  press("Import local Texture...", body);
  pressIn("###PictureLocalImportModal", "Cancel", body);
  EXPECT_EQ(picker->catalog()->localList.size(), before);
  EXPECT_EQ(picker->getImportStatus(), "") << "the handler ignored the empty record";
}

TEST_F(AssetPickerTest, aModelImportedThroughThePickerComesWithItsFilesAndSaysWhatDidNot) {
  TexturedModels::write(home / "crate", TexturedModels::objWithLibrary());
  TexturedModels::Files bare = TexturedModels::objWithLibrary("bare");
  // Leaves bare.obj naming a material file that is not there.
  bare.erase("bare.mtl");
  TexturedModels::write(home / "bare", bare);
  TexturedModels::write(home / "broken", {{"empty.obj", ""}});
  // The scale of 2 counts as the object's own, so automatic scaling stays out of this test.
  load(R"(<Model id="1" name="m" scaleX="2"/>)");
  const auto body = row("m", "fileName", R"(type="modelFilePicker")");
  AssetPickerBase* picker = pickerFor(R"(name="fileName" type="modelFilePicker")");
  ASSERT_NE(picker, nullptr);
  // Stops with the dialog still open and the file chosen, so that the caller can read what it says
  // before pressing Import or Cancel.
  const auto importFrom = [&](const fs::path& model) {
    press("Import local Model...", body);
    frame(body);
    chosen = {model.string()};
    pressIn("###ModelLocalImportModal", "Choose Model", body);
    // The dialog grows by what it says of the file, and is placed anew.
    frame(body);
    frame(body);
  };
  // Long lines wrap: the dialog's text is read without its blanks.
  const auto dialogSays = [&](std::string line) {
    std::string text;
    for (const std::string& drawnLine : linesOf("###ModelLocalImportModal")) text += drawnLine;
    const auto blank = [](char c) { return c == ' '; };
    text.erase(std::remove_if(text.begin(), text.end(), blank), text.end());
    line.erase(std::remove_if(line.begin(), line.end(), blank), line.end());
    return text.find(line) != std::string::npos;
  };
  open(body);
  press("Local", body);

  importFrom(home / "crate/crate.obj");
  EXPECT_TRUE(dialogSays("Comes with crate.mtl and crate.png."))
      << ::testing::PrintToString(linesOf("###ModelLocalImportModal"));
  pressIn("###ModelLocalImportModal", "Import", body);
  frame(body);
  EXPECT_EQ(picker->getImportStatus(), "Imported with crate.mtl and crate.png!");
  EXPECT_EQ(valueOf("m", "fileName"), "local:crate.obj");
  EXPECT_TRUE(cellDrawn("crate.obj"));
  // The side files are copied along but are no assets of their own: they lie in a folder belonging
  // to crate.obj and must not appear as cells.
  EXPECT_FALSE(cellDrawn("crate.mtl"));
  EXPECT_FALSE(cellDrawn("crate.png"));
  for (const char* side : {"crate.mtl", "crate.png"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(LocalStorage::getSideFilesPath("models", "crate.obj")) / side)) << side;
  }

  const std::string missing = "bare.obj names bare.mtl, which is not beside it: the model shows without it";
  importFrom(home / "bare/bare.obj");
  EXPECT_TRUE(dialogSays(missing));
  pressIn("###ModelLocalImportModal", "Import", body);
  frame(body);
  // A missing side file does not stop the import. The same sentence that the dialog showed
  // beforehand is repeated on a second line of the status.
  EXPECT_EQ(picker->getImportStatus(), "Imported!\n" + missing);

  // What is no model says why under its row and cannot be imported.
  importFrom(home / "broken/empty.obj");
  EXPECT_TRUE(dialogSays("Empty file"));
  pressIn("###ModelLocalImportModal", "Import", body);
  // ImGui keeps a closed window in its list, so finding it proves nothing; Active tells whether it
  // is still being drawn.
  EXPECT_TRUE(ImGui::FindWindowByName("###ModelLocalImportModal")->Active) << "Import stays disabled";
  pressIn("###ModelLocalImportModal", "Cancel", body);
  EXPECT_EQ(picker->getImportStatus(), "");
  EXPECT_FALSE(fs::exists(LocalStorage::getAssetFilePath("models", "empty.obj")));
  // The refused file and the side files are both absent from the listing.
  EXPECT_EQ(LocalStorage::listLocalAssets("models"), (Names{"bare.obj", "crate.obj"}));
}

// The script of chosen paths stays empty, so each dialog is cancelled once it has recorded its
// patterns. For pictures the two routes differ: local import takes two formats more than upload
// does.
TEST_F(AssetPickerTest, theDialogsOfferTheirAssetTypesPatterns) {
  load(R"(<Cube id="1" name="a"/><Sound id="2" name="s"/><Video id="3" name="v"/>)");
  const Patterns upload{"*.png", "*.jpg", "*.jpeg", "*.gif"};
  const Patterns sounds{"*.wav", "*.mp3", "*.ogg", "*.flac"};
  Patterns videos;
  for (const char* extension : {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".flv", ".f4v", ".wmv", ".mpg",
                                ".mpeg", ".ts", ".m2ts", ".mts", ".3gp", ".3g2", ".ogv", ".vob", ".asf", ".divx"}) {
    videos.push_back(std::string("*") + extension);
  }
  Patterns images = upload;
  images.insert(images.end(), {"*.bmp", "*.tga"});
  const struct {
    const char* element;
    const char* schema;
    std::function<void(AssetPickerBase&)> use;
    Patterns patterns;
  } cases[] = {
      {"a", kPicture, [](AssetPickerBase& p) { p.openFileDialog(nullptr); }, upload},
      {"a", kPicture, [](AssetPickerBase& p) { p.openLocalImportDialog(nullptr); }, images},
      {"s", R"(type="soundFilePicker")", [](AssetPickerBase& p) { p.openFileDialog(nullptr); }, sounds},
      {"s", R"(type="soundFilePicker")", [](AssetPickerBase& p) { p.openLocalImportDialog(nullptr); }, sounds},
      {"v", R"(type="videoFilePicker")", [](AssetPickerBase& p) { p.openFileDialog(nullptr); }, videos},
      {"v", R"(type="videoFilePicker")", [](AssetPickerBase& p) { p.openLocalImportDialog(nullptr); }, videos},
  };
  for (const auto& entry : cases) {
    AssetPickerBase* picker = pickerFor(entry.schema);
    ASSERT_NE(picker, nullptr) << entry.schema;
    // The import dialog is drawn on the picker's popup.
    const auto body = row(entry.element, "file", entry.schema);
    open(body);
    // Cleared for each case, since the check below wants exactly one dialog.
    offered.clear();
    entry.use(*picker);
    frame(body);
    frame(body);
    for (const char* choose : {"Choose Image", "Choose Sound", "Choose Video"}) {
      // Presses nothing if a dialog has already been offered, and stops after the first button
      // that led to one.
      if (offered.empty() && drawn(choose)) press(choose, body);
    }
    ASSERT_EQ(offered.size(), 1u) << entry.schema;
    EXPECT_EQ(offered.front().second, entry.patterns) << entry.schema << " " << offered.front().first;
    for (const char* modal : {"###PictureLocalImportModal", "###SoundLocalImportModal", "###VideoLocalImportModal"}) {
      // The window may never have existed, or may exist but be closed, so both are tested. A
      // dialog left open would cover the picker for the next case.
      if (ImGui::FindWindowByName(modal) && ImGui::FindWindowByName(modal)->Active) pressIn(modal, "Cancel", body);
    }
    escape(body);
  }
}

TEST_F(AssetPickerTest, aCancelledImportDialogCallsTheHandlerOnceWithAnEmptyRecord) {
  load(R"(<Cube id="1" name="a"/><Sound id="2" name="s"/><Video id="3" name="v"/><Model id="4" name="m"/>)");
  const struct {
    const char* element;
    const char* schema;
    const char* modal;
    // As the picker's button that opens it reads.
    const char* title;
  } cases[] = {
      {"a", kPicture, "###PictureLocalImportModal", "Import local Texture"},
      {"s", R"(type="soundFilePicker")", "###SoundLocalImportModal", "Import local Sound"},
      {"v", R"(type="videoFilePicker")", "###VideoLocalImportModal", "Import local Video"},
      {"m", R"(type="modelFilePicker")", "###ModelLocalImportModal", "Import local Model"},
  };
  for (const auto& entry : cases) {
    AssetPickerBase* picker = pickerFor(entry.schema);
    const auto body = row(entry.element, "file", entry.schema);
    open(body);
    int calls = 0;
    FileData received;
    // Set to something non-empty, so that the empty name checked later can only have come from the
    // handler's argument.
    received.name = "unset";
    picker->openLocalImportDialog([&](const FileData& file) {
      ++calls;
      received = file;
    });
    frame(body);
    const ImGuiWindow* modal = ImGui::FindWindowByName(entry.modal);
    ASSERT_NE(modal, nullptr) << entry.modal;
    // ImGui stores the full name, for example "Import local Texture###PictureLocalImportModal":
    // the visible title followed by the part that makes the ID.
    EXPECT_EQ(std::string(modal->Name), std::string(entry.title) + entry.modal) << "the title bar's words";
    pressIn(entry.modal, "Cancel", body);
    EXPECT_EQ(calls, 1) << entry.modal;
    EXPECT_TRUE(received.name.empty() && received.path.empty() && received.thumbnailPath.empty()) << entry.modal;
    // Cancelling must close the dialog alone and not the popup below it.
    EXPECT_TRUE(isOpen("file")) << "the picker stays: " << entry.modal;
    escape(body);
  }
}

TEST_F(AssetPickerTest, deletingAnUploadAsksFirstAndPublicCellsHaveNoMenu) {
  serveList(R"({"textures": ["pub.png"], "my_textures": ["mine.png"], "username": "ann"})");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  load(kTwoCubes);
  const auto body = row("a", "picture", kPicture);
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return picture()->catalog()->listLoaded; }));
  // Goes through ImGui's input directly. The move, the press and the release each get a frame,
  // because ImGui notices hovering and button changes from one frame to the next; the last frame
  // lays the menu out.
  const auto rightClick = [&](const std::string& label) {
    const auto* record = drawn(label);
    ASSERT_NE(record, nullptr) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2((record->rectMin.x + record->rectMax.x) / 2, (record->rectMin.y + record->rectMax.y) / 2);
    frame(body);
    io.MouseDown[1] = true;
    frame(body);
    io.MouseDown[1] = false;
    frame(body);
    frame(body);
  };
  rightClick("pub.png");
  EXPECT_FALSE(drawn("Delete")) << "no menu on a public cell";

  press("My Textures", body);
  rightClick("mine.png");
  ASSERT_TRUE(drawn("Delete"));
  // This first "Delete" is the menu's and leads only to the question; the one pressed after the
  // text has been checked is the question's button and sends the request.
  press("Delete", body);
  frame(body);
  const std::vector<std::string> lines = linesOf("Delete asset?");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Permanently delete \"mine.png\"?"), lines.end());
  press("Delete", body);
  ASSERT_TRUE(pollFrames(body, [&] { return posts("action=deleteAsset").size() == 1; }));
  // The service is given the bare file name, without the "ann/" that the attribute value would
  // carry.
  EXPECT_NE(posts("action=deleteAsset").front().body.find("fileName=mine.png"), std::string::npos);
}

TEST_F(AssetPickerTest, aLongListAsksOnlyForTheThumbnailsOfTheRowsInView) {
  std::string names;
  // Gives 100000.png to 104999.png, all 10 characters long, so the cells can be told from other
  // labels by length and ending, and their alphabetical order is their numerical one.
  for (int i = 0; i < 5000; ++i) names += (i ? ",\"" : "\"") + std::to_string(100000 + i) + ".png\"";
  serveList(R"({"textures": [)" + names + "]}");
  load(kTwoCubes);
  const auto body = row("a", "picture", kPicture);
  AssetPickerBase* picker = picture();
  open(body);
  ASSERT_TRUE(pollFrames(body, [&] { return picker->catalog()->listLoaded; }));
  const auto shownCells = [&] {
    std::set<std::string> cells;
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.label.size() == 10 &&
          record.label.ends_with(".png")) {
        cells.insert(record.label);
      }
    }
    return cells;
  };
  const std::set<std::string> first = shownCells();
  ASSERT_FALSE(first.empty());
  // A reference, so it follows the set as it grows. Sizes to compare against later have to be
  // copied, as `before` is.
  const auto& requested = picker->catalog()->requestedThumbnails;
  // ImGui's clipper submits a row just past the view too.
  const std::size_t row = static_cast<std::size_t>(
      std::count_if(first.begin(), first.end(), [&](const std::string& cell) {
        return drawn(cell)->rectMin.y == drawn(*first.begin())->rectMin.y;
      }));
  EXPECT_LE(requested.size(), first.size() + row) << "only the cells in view";
  // A fixed ceiling besides the relative one: if all 5000 cells were submitted, the relative check
  // would still hold.
  EXPECT_LT(requested.size(), 100u);

  ImGuiWindow* content = nullptr;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    // ImGui builds a child window's name from its parent's name and its own, so only a part of it
    // can be searched for.
    if (std::strstr(window->Name, "##pictureContent")) content = window;
  }
  ASSERT_NE(content, nullptr);
  const std::size_t before = requested.size();
  // Halfway down, far from the rows seen first. ImGui applies the scroll when the window is next
  // drawn, not at this call.
  ImGui::SetScrollY(content, content->ScrollMax.y * 0.5f);
  // ImGui's clipper also submits the first row, to measure it.
  std::set<std::string> newlyShown;
  // Cells are collected over both frames, since a cell drawn in either of them may have asked for
  // its thumbnail.
  for (int i = 0; i < 2; ++i) {
    frame(body);
    for (const std::string& cell : shownCells()) {
      if (!first.contains(cell)) newlyShown.insert(cell);
    }
  }
  ASSERT_FALSE(newlyShown.empty()) << "scrolled to other rows";
  EXPECT_LE(requested.size(), before + newlyShown.size() + row) << "the newly shown rows only";
  // The other direction of the check before: no thumbnail too many, and none missing for the new
  // rows.
  for (const std::string& cell : newlyShown) EXPECT_TRUE(requested.contains(cell)) << cell;
}

// Records the automatic scaling instead of doing it.
class RecordingModelPicker : public ModelFilePicker {
 public:
  std::vector<int> scaled;

 protected:
  // Keeps the element's id and leaves the engine alone, so the test needs no real model to see
  // when scaling would happen and for which object.
  void applyAutoScale(Zorvane3DEngine&, int xmlId) override { scaled.push_back(xmlId); }
};

// Scaling has to wait for the load. The loader holds every load back until finish is called, which
// lets the test look at both sides of that moment.
TEST_F(AssetPickerTest, aChosenModelIsScaledAfterItLoadsUnlessTheObjectHasAScaleOfItsOwn) {
  auto loader = std::make_shared<HeldNodeAssetLoader>();
  context.assetLoader = loader;
  RecordingModelPicker picker;
  picker.setContext(&context);
  const pugi::xml_node schema = schemaAttribute(R"(name="fileName" type="modelFilePicker" assetLoader="1")");
  // Absent scales and scales of "1" count as untouched. The text is what is compared: "1.0" is the
  // same number but counts as the object's own scale. One differing axis is enough, as scaleY 1
  // with scaleZ 3 shows.
  const struct {
    const char* scales;
    bool autoScaled;
  } cases[] = {
      {R"(scaleX="2")", false},   {R"(scaleX="1" scaleY="1" scaleZ="1")", true},
      {"", true},                 {R"(scaleX="1.0")", false},
      {R"(scaleY="1" scaleZ="3")", false},
  };
  for (const auto& entry : cases) {
    load(std::string(R"(<Model id="3" name="m" )") + entry.scales + "/>");
    pugi::xml_node model = named("m");
    // Both records are emptied for each case, so that index 0 below is this case's load.
    picker.scaled.clear();
    loader->held.clear();
    const int id = idOf(model);
    picker.onItemSelected("fileName", model, schema, "rock.glb");
    // The attribute is written at once; only the scaling waits for the model.
    EXPECT_EQ(valueOf("m", "fileName"), "rock.glb") << entry.scales;
    EXPECT_TRUE(picker.scaled.empty()) << "not before the model has loaded: " << entry.scales;
    ASSERT_EQ(loader->held.size(), 1u);
    loader->finish(0);
    EXPECT_EQ(picker.scaled, entry.autoScaled ? std::vector<int>{id} : std::vector<int>{}) << entry.scales;
    // The next case loads an element with the same id and name.
    store->clear();
  }
}

// The upload's reply and the finished load both come back after the picker is gone. Their
// callbacks must notice this and leave its memory alone.
TEST_F(AssetPickerTest, aPickerDestroyedWithAnUploadAndAModelLoadInFlightIsNeverTouched) {
  serveList(R"({"models": [], "my_models": [], "username": "ann"})");
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
  auto loader = std::make_shared<HeldNodeAssetLoader>();
  context.assetLoader = loader;
  load(R"(<Model id="3" name="m"/>)");
  // Replaces the usual answers. The 200 ms delay keeps the upload's reply outstanding until well
  // after the picker has been destroyed.
  server.setHandler([](const StubRequest&) {
    StubReply reply = StubReply::text(200, R"({"success": true})");
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  });
  auto picker = std::make_unique<RecordingModelPicker>();
  picker->setContext(&context);
  pugi::xml_node model = named("m");
  const pugi::xml_node schema = schemaAttribute(R"(name="fileName" type="modelFilePicker" assetLoader="1")");
  picker->onItemSelected("fileName", model, schema, "rock.glb");
  picker->uploadToServer("up.glb", {1, 2, 3}, {}, {});
  // Without a running upload the rest of the test would prove nothing.
  ASSERT_TRUE(picker->catalog()->uploading);
  picker.reset();
  loader->finish(0);
  // Three times the reply's delay, so the reply does reach the client while it is being polled.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) engine->getHttpClient()->pollEvents(14);
  // The one request is the upload. A second would mean that something still acted for the
  // destroyed picker, such as asking for the list again.
  EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace

namespace {

// The model picker's upload modal, opened from the My Models tab.
class ModelUploadTest : public AssetPickerTest {
 protected:
  // Ends with the upload modal open and nothing chosen, and each test starts from there. The list
  // is served before the popup opens and must have loaded before the tab is pressed.
  void SetUp() override {
    AssetPickerTest::SetUp();
    serveList(R"({"models": [], "my_models": [], "username": "ann"})");
    signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "ann");
    load(R"(<Model id="1" name="m"/>)");
    body = row("m", "fileName", R"(type="modelFilePicker")");
    // The concrete type is needed for the modal's state and for uploadAsset.
    picker = dynamic_cast<ModelFilePicker*>(pickerFor(R"(name="fileName" type="modelFilePicker")"));
    ASSERT_NE(picker, nullptr);
    open(body);
    ASSERT_TRUE(pollFrames(body, [&] { return picker->catalog()->listLoaded; }));
    press("My Models", body);
    press("Upload Model...", body);
    frame(body);
    ASSERT_TRUE(picker->isUploadModalOpen());
  }
  // Draws a frame first, so that the answer reflects the latest choice. A missing button is
  // reported as a failure and counts as disabled.
  bool uploadEnabled() {
    frame(body);
    const auto* button = drawn("Upload");
    EXPECT_NE(button, nullptr);
    return button && button->enabled;
  }

  std::function<void()> body;
  ModelFilePicker* picker = nullptr;
};

// The choice stores a path, not the contents. The file is rewritten between choosing and pressing
// Upload, and the new bytes must be the ones sent.
TEST_F(ModelUploadTest, uploadStaysDisabledUntilAModelIsChosenAndReadsItWhenPressed) {
  const fs::path thumb = home / "t.png";
  const fs::path model = home / "rock.glb";
  // A thumbnail must be a picture: one that is not keeps Upload disabled.
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(ImageResampler::encodePng(std::vector<std::uint8_t>(16, 7), 2, 2, png));
  ASSERT_TRUE(FileManager::writeBinaryFile(thumb.string(), png));
  ASSERT_TRUE(FileManager::writeBinaryFile(model.string(), {'o', 'l', 'd'}));
  EXPECT_FALSE(uploadEnabled());
  chosen = {thumb.string()};
  press("Choose Image", body);
  EXPECT_FALSE(uploadEnabled()) << "a thumbnail alone";
  chosen = {model.string()};
  press("Choose Model", body);
  EXPECT_TRUE(uploadEnabled());
  EXPECT_EQ(offered.back().first, "Select 3D Model");
  EXPECT_EQ(offered.back().second.front(), "*.obj");

  ASSERT_TRUE(FileManager::writeBinaryFile(model.string(), {'n', 'e', 'w', '!'}));
  press("Upload", body);
  EXPECT_FALSE(picker->isUploadModalOpen());
  // Replies arrive only when the client is polled.
  const auto* uploading = drawn("Uploading...");
  ASSERT_NE(uploading, nullptr);
  EXPECT_FALSE(uploading->enabled);
  // Called directly, because the disabled button cannot be pressed. The picker itself must refuse
  // a second upload.
  picker->uploadAsset();
  EXPECT_FALSE(picker->isUploadModalOpen()) << "not while an upload runs";
  ASSERT_TRUE(pollFrames(body, [&] { return posts("uploadModel").size() == 1; }));
  const std::string sent = posts("uploadModel").front().body;
  EXPECT_NE(sent.find("new!"), std::string::npos) << "the file as it was when Upload was pressed";
  EXPECT_NE(sent.find("name=\"thumbData\"; filename=\"t.png\""), std::string::npos);
}

TEST_F(ModelUploadTest, anUnreadableModelFileIsReportedAndNothingIsSent) {
  const fs::path model = home / "gone.glb";
  ASSERT_TRUE(FileManager::writeBinaryFile(model.string(), {1}));
  chosen = {model.string()};
  press("Choose Model", body);
  // The file was there when it was chosen, so Upload is enabled; the failure appears only when the
  // button's press reads it.
  fs::remove(model);
  press("Upload", body);
  settle(body);
  EXPECT_TRUE(posts("uploadModel").empty());
  EXPECT_EQ(picker->catalog()->lastMessage, "Failed to read model file");
  // The button has its usual words again, so the failed read did not leave the picker stuck in its
  // uploading state.
  EXPECT_TRUE(drawn("Upload Model...") != nullptr);
}

TEST_F(ModelUploadTest, escapeClosesTheModalAndTheNextOpeningForgetsTheChoice) {
  const fs::path model = home / "rock.glb";
  ASSERT_TRUE(FileManager::writeBinaryFile(model.string(), {1}));
  chosen = {model.string()};
  press("Choose Model", body);
  // One Escape closes the topmost popup only; the picker below it needs another.
  escape(body);
  EXPECT_FALSE(picker->isUploadModalOpen());
  EXPECT_TRUE(isOpen("fileName")) << "the picker stays";
  press("Upload Model...", body);
  // Disabled again means the earlier path was dropped, so a model from an abandoned attempt cannot
  // be sent by accident.
  EXPECT_FALSE(uploadEnabled());
}

}  // namespace
